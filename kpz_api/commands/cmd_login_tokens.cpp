#include "kpz_api/commands/cmd_login_tokens.h"
#include "kpz_api/archive.h"
#include "kpz_api/commands/reply_reading.h"

namespace Ipc::Commands {

namespace {

KPZResult hardwareIdStatus(int32_t status)
{
    return status < 2 ? KPZ_S_OK : KPZ_E_UNSPECIFIED;
}

KPZResult loginInfoStatus(int32_t status)
{
    switch (status) {
    case 3:
        return KPZ_E_NO_USER;
    case 4:
        return KPZ_E_GAME_NOT_IMPORTED;
    default:
        return status < 2 ? KPZ_S_OK : KPZ_E_UNSPECIFIED;
    }
}

KPZResult hoxToken1Status(int32_t status)
{
    switch (status) {
    case 2:
        return KPZ_E_CANCELLED;
    case 4:
        return KPZ_E_NETWORK;
    case 5:
        return KPZ_E_NO_USER;
    case 6:
        return KPZ_E_GAME_NOT_IMPORTED;
    default:
        return status < 2 ? KPZ_S_OK : KPZ_E_UNSPECIFIED;
    }
}

KPZResult hoxToken2Status(HoxToken2Data::Status value)
{
    const auto status = static_cast<int32_t>(value);
    switch (status) {
    case 3:
        return KPZ_E_NO_USER;
    case 4:
        return KPZ_E_GAME_NOT_IMPORTED;
    case 5:
        return KPZ_E_NO_DATA;
    default:
        return status < 2 ? KPZ_S_OK : KPZ_E_UNSPECIFIED;
    }
}

KPZResult deliverToken(const std::u16string& text, const std::u16string& hoxId, KPZAuthToken& token)
{
    const KPZResult result = deliverTexts({{text, token.token, std::size(token.token)}});
    if (result == KPZ_S_OK) {
        deliverId(hoxId, token.hoxId);
    }
    return result;
}

} // namespace

KPZResult readHardwareId(HResult sent, std::unique_ptr<Command> reply, char16_t (&hardwareId)[256])
{
    if (sent < 0) {
        return sent;
    }
    const auto* command = replyAs<GetHardwareId>(reply);
    if (!command) {
        return KPZ_E_UNSPECIFIED;
    }
    const KPZResult result = hardwareIdStatus(command->data.status);
    return result < 0 ? result : deliverTexts({{command->data.hardwareId, hardwareId, std::size(hardwareId)}});
}

KPZResult readLoginInfo(HResult sent, std::unique_ptr<Command> reply, KPZLoginInfo& info)
{
    if (sent < 0) {
        return sent;
    }
    const auto* command = replyAs<GetLoginInfo>(reply);
    if (!command) {
        return KPZ_E_UNSPECIFIED;
    }
    const GetLoginInfo::Info& in = command->info;
    KPZResult result = loginInfoStatus(in.status);
    if (result < 0) {
        return result;
    }
    result = deliverTexts({{in.realm, info.realm, std::size(info.realm)},
                           {in.accountName, info.accountName, std::size(info.accountName)},
                           {in.extra, info.extra, std::size(info.extra)}});
    if (result < 0) {
        return result;
    }
    deliverId(in.accountId, info.accountId);
    info.flag = in.flag ? 1 : 0;
    return KPZ_S_OK;
}

KPZResult readHoxToken1(HResult sent, std::unique_ptr<Command> reply, KPZAuthToken& token)
{
    if (sent < 0) {
        return sent;
    }
    const auto* command = replyAs<QueryHoxToken1>(reply);
    if (!command) {
        return KPZ_E_UNSPECIFIED;
    }
    const KPZResult result = hoxToken1Status(command->data.status);
    return result < 0 ? result : deliverToken(command->data.token, command->data.hoxId, token);
}

KPZResult readSaveHoxToken2(HResult sent, std::unique_ptr<Command> reply)
{
    if (sent < 0) {
        return sent;
    }
    const auto* command = replyAs<SaveHoxToken2>(reply);
    return command ? hoxToken2Status(command->data.status) : KPZ_E_UNSPECIFIED;
}

KPZResult readLoadHoxToken2(HResult sent, std::unique_ptr<Command> reply, KPZAuthToken& token,
                            char16_t* description1024)
{
    if (sent < 0) {
        return sent;
    }
    const auto* command = replyAs<LoadHoxToken2>(reply);
    if (!command) {
        return KPZ_E_UNSPECIFIED;
    }
    const HoxToken2Data& data = command->data;
    KPZResult result = hoxToken2Status(data.status);
    if (result < 0) {
        return result;
    }
    result =
        deliverTexts({{data.description, description1024, 1024}, {data.token, token.token, std::size(token.token)}});
    if (result == KPZ_S_OK) {
        deliverId(data.hoxId, token.hoxId);
    }
    return result;
}

TokenOutcome readHoxToken1Async(HResult sent, std::unique_ptr<Command> reply)
{
    TokenOutcome outcome;
    if (sent == kAbort) {
        outcome.state = 3;
        outcome.result = KPZ_E_ABORTED;
        return outcome;
    }
    if (sent < 0) {
        outcome.state = 4;
        outcome.result = KPZ_E_UNSPECIFIED;
        return outcome;
    }
    outcome.result = readHoxToken1(sent, std::move(reply), outcome.token);
    outcome.state = outcome.result < 0 ? 4 : 2;
    return outcome;
}

KPZResult makeSaveHoxToken2(const std::u16string& gameFolder, const KPZAuthToken& token, const char16_t* description,
                            std::unique_ptr<SaveHoxToken2>& out)
{
    if (!terminatedWithin(token.token, std::size(token.token)) ||
        (description && !terminatedWithin(description, 1024))) {
        return KPZ_E_INVALID_ARG;
    }
    HoxToken2Data data;
    data.hoxId = decimalText(token.hoxId);
    data.token = token.token;
    data.description = description ? description : u"";
    out = std::make_unique<SaveHoxToken2>(gameFolder, std::move(data));
    return KPZ_S_OK;
}

} // namespace Ipc::Commands

CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::GetHardwareId, "Ipc::Commands::GetHardwareId")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::GetHardwareId)
CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::GetLoginInfo, "Ipc::Commands::GetLoginInfo")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::GetLoginInfo)
CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::QueryHoxToken1, "Ipc::Commands::QueryHoxToken1")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::QueryHoxToken1)
CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::SaveHoxToken2, "Ipc::Commands::SaveHoxToken2")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::SaveHoxToken2)
CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::LoadHoxToken2, "Ipc::Commands::LoadHoxToken2")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::LoadHoxToken2)
