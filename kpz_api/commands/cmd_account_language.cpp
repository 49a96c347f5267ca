#include "kpz_api/commands/cmd_account_language.h"
#include "kpz_api/archive.h"
#include "kpz_api/commands/reply_reading.h"

namespace Ipc::Commands {

namespace {

KPZResult keyedValueStatus(int32_t status)
{
    switch (status) {
    case 1:
        return KPZ_S_OK;
    case 3:
        return KPZ_E_NO_USER;
    case 4:
        return KPZ_E_GAME_NOT_IMPORTED;
    case 5:
        return KPZ_E_NO_DATA;
    default:
        return KPZ_E_UNSPECIFIED;
    }
}

template <class T>
KPZResult readKeyedValue(HResult sent, std::unique_ptr<Command> reply, char16_t (&value)[1024])
{
    if (sent < 0) {
        return sent;
    }
    const auto* command = replyAs<T>(reply);
    if (!command) {
        return KPZ_E_UNSPECIFIED;
    }
    const KPZResult result = keyedValueStatus(command->data.status);
    return result < 0 ? result : deliverTexts({{command->data.value, value, std::size(value)}});
}

} // namespace

KPZResult readGameLanguage(HResult sent, std::unique_ptr<Command> reply, char16_t (&language)[8])
{
    if (sent < 0) {
        return sent;
    }
    const auto* command = replyAs<GetGameLanguage>(reply);
    if (!command) {
        return KPZ_E_UNSPECIFIED;
    }
    const int32_t status = command->data.status;
    if (status >= 2) {
        return status == 2 ? KPZ_E_GAME_NOT_IMPORTED : KPZ_E_UNSPECIFIED;
    }
    return deliverTexts({{command->data.language, language, std::size(language)}});
}

KPZResult readZUCLanguage(HResult sent, std::unique_ptr<Command> reply, char16_t (&language)[8])
{
    if (sent < 0) {
        return sent;
    }
    const auto* command = replyAs<GetZUCLanguage>(reply);
    if (!command) {
        return KPZ_E_UNSPECIFIED;
    }
    if (command->data.status >= 2) {
        return KPZ_E_UNSPECIFIED;
    }
    return deliverTexts({{command->data.language, language, std::size(language)}});
}

KPZResult readAuthenticationOption(HResult sent, std::unique_ptr<Command> reply, char16_t (&value)[1024])
{
    return readKeyedValue<GetAuthenticationOption>(sent, std::move(reply), value);
}

KPZResult readAccountAttribute(HResult sent, std::unique_ptr<Command> reply, char16_t (&value)[1024])
{
    return readKeyedValue<GetAccountAttribute>(sent, std::move(reply), value);
}

KPZResult readLoginIsEnabled(HResult sent, std::unique_ptr<Command> reply, int32_t& enabled)
{
    if (sent < 0) {
        return sent;
    }
    const auto* command = replyAs<CheckLoginIsEnabled>(reply);
    if (!command) {
        return KPZ_E_UNSPECIFIED;
    }
    switch (command->data.status) {
    case 0:
        enabled = command->data.enabled ? 1 : 0;
        return KPZ_S_OK;
    case 1:
        return KPZ_E_GAME_NOT_IMPORTED;
    default:
        return KPZ_E_UNSPECIFIED;
    }
}

KPZResult readCompleteAccount(HResult sent, std::unique_ptr<Command> reply)
{
    if (sent < 0) {
        return sent;
    }
    const auto* command = replyAs<CompleteAccount>(reply);
    if (!command) {
        return KPZ_E_CRITICAL;
    }
    switch (static_cast<int32_t>(command->result)) {
    case 1:
        return KPZ_S_OK;
    case 3:
        return KPZ_E_GAME_NOT_IMPORTED;
    case 4:
        return KPZ_E_NO_USER;
    case 5:
        return KPZ_E_ACCOUNT_INCOMPLETE_REQUIRED;
    default:
        return KPZ_E_UNSPECIFIED;
    }
}

} // namespace Ipc::Commands

CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::GetGameLanguage, "Ipc::Commands::GetGameLanguage")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::GetGameLanguage)
CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::GetZUCLanguage, "Ipc::Commands::GetZUCLanguage")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::GetZUCLanguage)
CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::GetAuthenticationOption, "Ipc::Commands::GetAuthenticationOption")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::GetAuthenticationOption)
CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::GetAccountAttribute, "Ipc::Commands::GetAccountAttribute")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::GetAccountAttribute)
CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::CheckLoginIsEnabled, "Ipc::Commands::CheckLoginIsEnabled")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::CheckLoginIsEnabled)
CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::CompleteAccount, "Ipc::Commands::CompleteAccount")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::CompleteAccount)
