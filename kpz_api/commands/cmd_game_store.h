#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kpz_api/command.h"
#include "kpz_api/hresult.h"
#include "kpz_api/kpz_api.h"

namespace Ipc::Commands {

// Asks the game center to bring another running game forward.
class HighlightRunningGame final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    enum class Status : int32_t {};

    HighlightRunningGame() = default;
    HighlightRunningGame(std::u16string gameFolder, uint32_t processId)
        : processId(processId), gameFolder(std::move(gameFolder))
    {
    }

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t classVersion)
    {
        ar(cereal::base_class<Command>(this), processId, status);
        if (classVersion >= 1) {
            ar(gameFolder);
        }
    }

    uint32_t processId = 0;
    std::u16string gameFolder;
    Status status = static_cast<Status>(1);

    std::shared_ptr<Targets::IHighlightRunningGameTarget> m_target;
};

// A statistics event of the game.
struct StatEventData {
    enum class Status : int32_t {};
    std::u16string name;
    std::u16string body;
    Status status{};
};

class SendStatEvent final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    SendStatEvent() = default;
    SendStatEvent(std::u16string gameFolder, StatEventData data)
        : data(std::move(data)), gameFolder(std::move(gameFolder))
    {
    }

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::base_class<Command>(this), gameFolder, data.name, data.body, data.status);
    }

    StatEventData data;
    std::u16string gameFolder;

    std::shared_ptr<Targets::ISendStatEventTarget> m_target;
};

namespace Detail {
enum class PurchaseStatus : int32_t {};
// The name a purchase status shows in descriptions ("unknown error" for
// values without one of their own).
const char16_t* purchaseStatusText(PurchaseStatus status);
} // namespace Detail

class PurchaseItem final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    void cancelExecution() override;
    PurchaseItem() = default;
    PurchaseItem(std::u16string gameFolder, std::u16string storefrontId, std::u16string itemId, int32_t amount,
                 std::u16string language, uint64_t overlayClientId)
        : gameFolder(std::move(gameFolder)), storefrontId(std::move(storefrontId)), itemId(std::move(itemId)),
          amount(amount), language(std::move(language)), overlayClientId(overlayClientId)
    {
    }

    bool isCancellable() const override { return true; }

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::base_class<Command>(this), gameFolder, storefrontId, itemId, amount, language, status,
           overlayClientId);
    }

    std::u16string gameFolder;
    std::u16string storefrontId;
    std::u16string itemId;
    int32_t amount = 0;
    std::u16string language;
    Detail::PurchaseStatus status{};
    uint64_t overlayClientId = 0;

    std::shared_ptr<Targets::IPurchaseItemTarget> m_target;
};

class OpenStorefront final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    void cancelExecution() override;
    OpenStorefront() = default;
    OpenStorefront(std::u16string gameFolder, std::u16string storefrontId, std::u16string language,
                   uint64_t overlayClientId)
        : gameFolder(std::move(gameFolder)), storefrontId(std::move(storefrontId)), language(std::move(language)),
          overlayClientId(overlayClientId)
    {
    }

    bool isCancellable() const override { return true; }

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::base_class<Command>(this), gameFolder, storefrontId, language, status, overlayClientId);
    }

    std::u16string gameFolder;
    std::u16string storefrontId;
    std::u16string language;
    Detail::PurchaseStatus status{};
    uint64_t overlayClientId = 0;

    std::shared_ptr<Targets::IOpenStorefrontTarget> m_keptTarget;
};

// Asks the game center to update the game (status 4: done).
class UpdateGame final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    enum class Status : int32_t {};

    UpdateGame() = default;
    UpdateGame(std::u16string installPath, std::u16string statusOutputPath)
        : installPath(std::move(installPath)), statusOutputPath(std::move(statusOutputPath))
    {
    }

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t classVersion)
    {
        ar(cereal::base_class<Command>(this), installPath);
        if (classVersion >= 1) {
            ar(statusOutputPath);
        }
        if (classVersion >= 2) {
            ar(status, isCommandLine);
        }
    }

    std::u16string installPath;
    std::u16string statusOutputPath;
    Status status{};
    bool isCommandLine = false;

    std::shared_ptr<Targets::IUpdateGameTarget> m_target;
};

// Asks the game center to verify the game's files (status 4: done).
class VerifyIntegrity final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    enum class Status : int32_t {};

    VerifyIntegrity() = default;
    explicit VerifyIntegrity(std::u16string gamePath) : gamePath(std::move(gamePath)) {}

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t classVersion)
    {
        ar(cereal::base_class<Command>(this), gamePath);
        if (classVersion >= 1) {
            ar(status, isCommandLine);
        }
    }

    std::u16string gamePath;
    Status status{};
    bool isCommandLine = false;

    std::shared_ptr<Targets::IVerifyIntegrityTarget> m_target;
};

// Opens the premium-spectate window; onCloseResult tells how it closed.
class OpenPremiumSpectate final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    void cancelExecution() override;
    OpenPremiumSpectate() = default;
    OpenPremiumSpectate(uint64_t overlayClientId, std::u16string gameFolder, bool useOverlay)
        : overlayClientId(overlayClientId), gameFolder(std::move(gameFolder)), useOverlay(useOverlay)
    {
    }

    bool isCancellable() const override { return true; }

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::base_class<Command>(this), gameFolder, onCloseResult, useOverlay, overlayClientId);
    }

    uint64_t overlayClientId = 0;
    std::u16string gameFolder;
    bool onCloseResult = false;
    bool useOverlay = false;

    std::shared_ptr<Targets::IOpenPremiumSpectateTarget> m_target;
};

// Reading the waited-for replies.
KPZResult readHighlightRunningGame(HResult sent, std::unique_ptr<Command> reply);
KPZResult readSendStatEvent(HResult sent, std::unique_ptr<Command> reply);
KPZResult readUpdateGame(HResult sent, std::unique_ptr<Command> reply);
KPZResult readVerifyIntegrity(HResult sent, std::unique_ptr<Command> reply);
// The result an asynchronous store or spectate command reports.
KPZResult readAsyncStoreReply(HResult sent, std::unique_ptr<Command> reply);

// The request of SendStatEvent: KPZ_E_INVALID_ARG (and no command) unless
// both texts are given, the name terminated within 128 units and the body
// within 8192.
KPZResult makeSendStatEvent(const std::u16string& gameFolder, const char16_t* name, const char16_t* body,
                            std::unique_ptr<SendStatEvent>& out);

} // namespace Ipc::Commands

CEREAL_CLASS_VERSION(Ipc::Commands::HighlightRunningGame, 1)
CEREAL_CLASS_VERSION(Ipc::Commands::UpdateGame, 2)
CEREAL_CLASS_VERSION(Ipc::Commands::VerifyIntegrity, 1)
CEREAL_CLASS_VERSION(Ipc::Commands::OpenPremiumSpectate, 1)
