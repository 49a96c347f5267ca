#pragma once

#include <cstdint>
#include <string>

#include <cereal/details/traits.hpp>

#include "kpz_api/command.h"

namespace Ipc::Commands {

// Whether the user accepted the legal documents; verificationType 1 lets the
// game center ask for them.
class VerifyLegalDocsAccepted final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    enum class Status : int32_t {
        None = 0,
        Accepted = 1,
        GameNotImported = 2,
        Error = 3,
        AcceptanceRequested = 4,
        NotAccepted = 5,
    };

    VerifyLegalDocsAccepted() = default;
    VerifyLegalDocsAccepted(std::u16string gameFolder, int32_t verificationType)
        : verificationType(verificationType), gameFolder(std::move(gameFolder))
    {
    }

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::base_class<Command>(this), verificationType, gameFolder, status);
    }

    int32_t verificationType = 0;
    std::u16string gameFolder;
    Status status = Status::None;

    std::shared_ptr<Targets::IVerifyLegalDocsAcceptedTarget> m_target;
};

// Whether a user is logged in; verificationType 1 lets the game center start
// its login.
class VerifyLogin final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    enum class Status : int32_t {
        None = 0,
        LoggedIn = 1,
        LoginStarted = 2,
        Error = 3,
        GameNotImported = 4,
        Cancelled = 6,
        NetworkError = 7,
    };

    VerifyLogin() = default;
    VerifyLogin(std::u16string gameFolder, int32_t verificationType)
        : verificationType(verificationType), gameFolder(std::move(gameFolder))
    {
    }

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t classVersion)
    {
        ar(cereal::base_class<Command>(this), verificationType, gameFolder, status);
        if constexpr (Archive::is_loading::value) {
            verificationType = upgradedVerificationType(verificationType, classVersion);
        }
    }

    // Older versions numbered the verification types differently.
    static int32_t upgradedVerificationType(int32_t type, std::uint32_t classVersion);

    int32_t verificationType = 0;
    std::u16string gameFolder;
    Status status = Status::None;

    std::shared_ptr<Targets::IVerifyLoginTarget> m_target;
};

} // namespace Ipc::Commands

CEREAL_CLASS_VERSION(Ipc::Commands::VerifyLogin, 3)
