#pragma once

#include <cstdint>
#include <string>

#include "kpz_api/command.h"

namespace Ipc::Commands {

// Whether the game center accepts this library's API version.
class CheckApiVersion final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    CheckApiVersion() = default;
    CheckApiVersion(std::u16string gameFolder, std::string version, bool sendStatEvent)
        : gameFolder(std::move(gameFolder)), version(std::move(version)), sendStatEvent(sendStatEvent)
    {
    }

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t classVersion)
    {
        ar(cereal::base_class<Command>(this), gameFolder, version, isSupported);
        if (classVersion >= 1) {
            ar(sendStatEvent);
        }
    }

    std::u16string gameFolder;
    std::string version;
    bool isSupported = false;
    bool sendStatEvent = false;
};

// Whether the game is imported into the game center.
class VerifyGameImported final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    enum class Status : int32_t { None = 0, Imported = 1, Error = 2, NotImported = 3, ImportFailed = 4 };

    VerifyGameImported() = default;
    explicit VerifyGameImported(std::u16string gameFolder) : gameFolder(std::move(gameFolder)) {}

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t classVersion)
    {
        ar(cereal::base_class<Command>(this), gameFolder, status);
        if (classVersion >= 2) {
            ar(message);
        }
    }

    std::u16string gameFolder;
    Status status = Status::None;
    std::u16string message;

    std::shared_ptr<Targets::IVerifyGameImportedTarget> m_target;
};

} // namespace Ipc::Commands

CEREAL_CLASS_VERSION(Ipc::Commands::CheckApiVersion, 1)
CEREAL_CLASS_VERSION(Ipc::Commands::VerifyGameImported, 2)
