#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kpz_api/command.h"

namespace Ipc::Commands {

// The game's installation as the game center sees it.
class GetGameInstallationState final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    enum class Result : int32_t { Ok = 1, GameNotImported = 3 };
    struct Info {
        bool updateFinished = false;
        std::vector<std::u16string> installedParts;
        std::u16string installedAppType;
        std::u16string selectedClientType;
        std::vector<std::u16string> installedDlc;
        std::vector<std::u16string> selectedDlc;
    };

    GetGameInstallationState() = default;
    explicit GetGameInstallationState(std::u16string gameFolder) : gameFolder(std::move(gameFolder)) {}

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        // selectedClientType goes before installedAppType on the wire.
        ar(cereal::base_class<Command>(this), result, gameFolder, info.updateFinished, info.installedParts,
           info.selectedClientType, info.installedAppType, info.installedDlc, info.selectedDlc);
    }

    Result result = static_cast<Result>(0);
    std::u16string gameFolder;
    Info info;

    std::shared_ptr<Targets::IGetGameInstallationStateTarget> m_target;
};

// Tells the game center that the game restarts itself; the reply is the answer.
class NotifyGameRestart final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    NotifyGameRestart() = default;
    explicit NotifyGameRestart(std::u16string gameDirectory) : gameDirectory(std::move(gameDirectory)) {}

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::base_class<Command>(this), gameDirectory);
    }

    std::u16string gameDirectory;

    std::shared_ptr<Targets::INotifyGameRestartTarget> m_target;
};

} // namespace Ipc::Commands
