#include "kpz_api/commands/cmd_game_store.h"
#include "kpz_api/archive.h"
#include "kpz_api/commands/reply_reading.h"

namespace Ipc::Commands {

namespace Detail {

const char16_t* purchaseStatusText(PurchaseStatus status)
{
    switch (static_cast<int32_t>(status)) {
    case 0:
        return u"none";
    case 1:
        return u"success";
    case 2:
        return u"cancelled";
    case 4:
        return u"network error";
    case 5:
        return u"authentication error";
    case 6:
        return u"game not found";
    default:
        return u"unknown error";
    }
}

} // namespace Detail

namespace {

KPZResult purchaseResult(Detail::PurchaseStatus status)
{
    switch (static_cast<int32_t>(status)) {
    case 1:
        return KPZ_S_OK;
    case 2:
        return KPZ_E_CANCELLED;
    case 5:
        return KPZ_E_NO_USER;
    case 6:
        return KPZ_E_GAME_NOT_IMPORTED;
    default:
        return KPZ_E_UNSPECIFIED; // "network error" included
    }
}

KPZResult updateResult(int32_t status)
{
    switch (status) {
    case 4:
        return KPZ_S_OK;
    case 1:
        return KPZ_E_GAME_NOT_IMPORTED;
    default:
        return KPZ_E_UNSPECIFIED;
    }
}

} // namespace

KPZResult readHighlightRunningGame(HResult sent, std::unique_ptr<Command> reply)
{
    if (sent != 0) {
        return sent;
    }
    const auto* command = replyAs<HighlightRunningGame>(reply);
    return command && static_cast<int32_t>(command->status) == 0 ? KPZ_S_OK : KPZ_E_UNSPECIFIED;
}

KPZResult readSendStatEvent(HResult sent, std::unique_ptr<Command> reply)
{
    if (sent < 0) {
        return sent;
    }
    const auto* command = replyAs<SendStatEvent>(reply);
    if (!command) {
        return KPZ_E_UNSPECIFIED;
    }
    switch (static_cast<int32_t>(command->data.status)) {
    case 1:
        return KPZ_S_OK;
    case 3:
        return KPZ_E_GAME_NOT_IMPORTED;
    default:
        return KPZ_E_UNSPECIFIED;
    }
}

KPZResult readUpdateGame(HResult sent, std::unique_ptr<Command> reply)
{
    if (sent < 0) {
        return sent;
    }
    const auto* command = replyAs<UpdateGame>(reply);
    return command ? updateResult(static_cast<int32_t>(command->status)) : KPZ_E_UNSPECIFIED;
}

KPZResult readVerifyIntegrity(HResult sent, std::unique_ptr<Command> reply)
{
    if (sent < 0) {
        return sent;
    }
    const auto* command = replyAs<VerifyIntegrity>(reply);
    return command ? updateResult(static_cast<int32_t>(command->status)) : KPZ_E_UNSPECIFIED;
}

KPZResult readAsyncStoreReply(HResult sent, std::unique_ptr<Command> reply)
{
    if (sent == kAbort) {
        return KPZ_E_ABORTED;
    }
    if (sent < 0) {
        return sent;
    }
    if (const auto* purchase = replyAs<PurchaseItem>(reply)) {
        return purchaseResult(purchase->status);
    }
    if (const auto* storefront = replyAs<OpenStorefront>(reply)) {
        return purchaseResult(storefront->status);
    }
    if (const auto* spectate = replyAs<OpenPremiumSpectate>(reply)) {
        return spectate->onCloseResult ? KPZ_S_OK : KPZ_E_UNSPECIFIED;
    }
    return KPZ_E_UNSPECIFIED;
}

KPZResult makeSendStatEvent(const std::u16string& gameFolder, const char16_t* name, const char16_t* body,
                            std::unique_ptr<SendStatEvent>& out)
{
    if (!terminatedWithin(name, 128) || !terminatedWithin(body, 8192)) {
        return KPZ_E_INVALID_ARG;
    }
    out = std::make_unique<SendStatEvent>(gameFolder, StatEventData{name, body, {}});
    return KPZ_S_OK;
}

} // namespace Ipc::Commands

CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::HighlightRunningGame, "Ipc::Commands::HighlightRunningGame")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::HighlightRunningGame)
CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::SendStatEvent, "Ipc::Commands::SendStatEvent")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::SendStatEvent)
CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::PurchaseItem, "Ipc::Commands::PurchaseItem")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::PurchaseItem)
CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::OpenStorefront, "Ipc::Commands::OpenStorefront")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::OpenStorefront)
CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::UpdateGame, "Ipc::Commands::UpdateGame")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::UpdateGame)
CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::VerifyIntegrity, "Ipc::Commands::VerifyIntegrity")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::VerifyIntegrity)
CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::OpenPremiumSpectate, "Ipc::Commands::OpenPremiumSpectate")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::OpenPremiumSpectate)
