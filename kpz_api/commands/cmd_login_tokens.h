#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kpz_api/command.h"
#include "kpz_api/hresult.h"
#include "kpz_api/kpz_api.h"

namespace Ipc::Commands {

// The machine's hardware id as the game center computes it.
class GetHardwareId final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    struct Data {
        std::u16string hardwareId;
        int32_t status = 0;
    };

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::base_class<Command>(this), data.hardwareId, data.status);
    }

    Data data;

    std::shared_ptr<Targets::IGetHardwareIdTarget> m_target;
};

// The logged-in account.
class GetLoginInfo final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    struct Info {
        std::u16string realm;
        std::u16string accountName;
        std::u16string accountId; // decimal digits
        std::u16string extra;
        bool flag = false;
        int32_t status = 0;
    };

    GetLoginInfo() = default;
    explicit GetLoginInfo(std::u16string gameFolder) : gameFolder(std::move(gameFolder)) {}

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t classVersion)
    {
        ar(cereal::base_class<Command>(this), info.realm, info.accountName, info.accountId, info.status);
        if (classVersion >= 2) {
            ar(gameFolder, info.extra);
        }
        if (classVersion >= 3) {
            ar(info.flag);
        }
    }

    Info info;
    std::u16string gameFolder;

    std::shared_ptr<Targets::IGetLoginInfoTarget> m_target;
};

// An authentication token; may show the game center's login dialog.
class QueryHoxToken1 final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    void cancelExecution() override;
    struct Data {
        std::u16string hoxId; // decimal digits
        std::u16string token;
        int32_t status = 0;
    };

    QueryHoxToken1() = default;
    QueryHoxToken1(std::u16string gameFolder, bool loginDialogAllowed)
        : gameFolder(std::move(gameFolder)), loginDialogAllowed(loginDialogAllowed)
    {
    }

    bool isCancellable() const override { return true; }

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::base_class<Command>(this), gameFolder, data.hoxId, data.token, data.status, loginDialogAllowed);
    }

    Data data;
    std::u16string gameFolder;
    bool loginDialogAllowed = false;

    std::shared_ptr<Targets::IQueryHoxToken1Target> m_target;
};

// A remember-me token and its description.
struct HoxToken2Data {
    enum class Status : int32_t {};
    std::u16string hoxId; // decimal digits
    std::u16string token;
    std::u16string description;
    Status status{};
};

class SaveHoxToken2 final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    SaveHoxToken2() = default;
    SaveHoxToken2(std::u16string gameFolder, HoxToken2Data data)
        : data(std::move(data)), gameFolder(std::move(gameFolder))
    {
    }

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::base_class<Command>(this), gameFolder, data.hoxId, data.token, data.description, data.status);
    }

    HoxToken2Data data;
    std::u16string gameFolder;

    std::shared_ptr<Targets::ISaveHoxToken2Target> m_target;
};

class LoadHoxToken2 final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    LoadHoxToken2() = default;
    explicit LoadHoxToken2(std::u16string gameFolder) : gameFolder(std::move(gameFolder)) {}

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::base_class<Command>(this), gameFolder, data.hoxId, data.token, data.description, data.status);
    }

    HoxToken2Data data;
    std::u16string gameFolder;

    std::shared_ptr<Targets::ILoadHoxToken2Target> m_target;
};

// Reading the replies into the caller's outputs: the send result when it is
// negative, KPZ_E_UNSPECIFIED without a reply, else the status decides and
// only success delivers (see reply_reading.h).
KPZResult readHardwareId(HResult sent, std::unique_ptr<Command> reply, char16_t (&hardwareId)[256]);
KPZResult readLoginInfo(HResult sent, std::unique_ptr<Command> reply, KPZLoginInfo& info);
KPZResult readHoxToken1(HResult sent, std::unique_ptr<Command> reply, KPZAuthToken& token);
KPZResult readSaveHoxToken2(HResult sent, std::unique_ptr<Command> reply);
// description may be null: then it is neither checked nor delivered.
KPZResult readLoadHoxToken2(HResult sent, std::unique_ptr<Command> reply, KPZAuthToken& token,
                            char16_t* description1024);

// The outcome of an asynchronous token request for the caller's callback.
struct TokenOutcome {
    int32_t state = 0; // 2 delivered, 3 aborted, 4 failed
    KPZAuthToken token{};
    KPZResult result = KPZ_E_UNSPECIFIED;
};
TokenOutcome readHoxToken1Async(HResult sent, std::unique_ptr<Command> reply);

// The request of SaveHoxToken2: KPZ_E_INVALID_ARG (and no command) when the
// token is not terminated within 128 units or the description within 1024.
KPZResult makeSaveHoxToken2(const std::u16string& gameFolder, const KPZAuthToken& token, const char16_t* description,
                            std::unique_ptr<SaveHoxToken2>& out);

} // namespace Ipc::Commands

CEREAL_CLASS_VERSION(Ipc::Commands::GetLoginInfo, 3)
