#include "kpz_api/inner_api.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "kpz_api/accessibility_controller.h"
#include "kpz_api/command_processor.h"
#include "kpz_api/commands/cmd_account_language.h"
#include "kpz_api/commands/cmd_api_version_import.h"
#include "kpz_api/commands/cmd_game_installation.h"
#include "kpz_api/commands/cmd_game_store.h"
#include "kpz_api/commands/cmd_login_tokens.h"
#include "kpz_api/discovery.h"
#include "kpz_api/ipc_errors.h"
#include "kpz_api/overlay_client.h"
#include "system/error.h"

namespace ZUC {

namespace {

// The masks of the requirement gate: states needed, and those trusted from
// the last Prepare instead of being verified again.
struct Gate {
    uint32_t required;
    uint32_t trusted;
};
constexpr Gate kNothing{0, 0};
constexpr Gate kReady{6, 0};
constexpr Gate kImportedTrusted{14, 8};
constexpr Gate kImported{14, 0};
constexpr Gate kLoggedInTrusted{30, 24};

// Sends command and hands its reply to read (a reader of the commands).
template <class Reader, class... Out>
KPZResult exchange(Ipc::CommandProcessor& processor, std::unique_ptr<Ipc::Command> command, Reader read, Out&&... out)
{
    Ipc::HResult sent = Ipc::kFail;
    auto reply = processor.send(std::move(command), sent);
    return read(sent, std::move(reply), std::forward<Out>(out)...);
}

// Fills S-character slots from list; an entry too long for its slot keeps
// what the caller passed.
template <size_t S>
KPZResult fillList(const std::vector<std::u16string>& list, char16_t (*entries)[S], uint32_t capacity, uint32_t* count)
{
    *count = static_cast<uint32_t>(list.size());
    if (capacity < list.size()) {
        return KPZ_E_BUFFER_TOO_SMALL;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].size() < S) {
            std::fill(std::begin(entries[i]), std::end(entries[i]), u'\0');
            std::copy(list[i].begin(), list[i].end(), entries[i]);
        }
    }
    return KPZ_S_OK;
}

KPZResult fillText(const std::u16string& text, char16_t* slot32)
{
    if (text.size() >= 32) {
        return KPZ_E_BUFFER_TOO_SMALL;
    }
    std::fill(slot32, slot32 + 32, u'\0');
    std::copy(text.begin(), text.end(), slot32);
    return KPZ_S_OK;
}

} // namespace

KPZResult prepareCancellation(Ipc::Command& command)
{
    try {
        command.prepareCancelFlag();
        return KPZ_S_OK;
    } catch (const Ipc::FlagError& e) {
        const int32_t code = e.value();
        return code <= 0 ? code : static_cast<KPZResult>(0x80070000u | (static_cast<uint32_t>(code) & 0xFFFF));
    }
}

// --- shared state -----------------------------------------------------------

ZUCApiImpl::ZUCApiImpl(const std::u16string& gameFolder)
    : m_launcherPath(KPZ::getKPZExePath()), m_gameFolder(gameFolder),
      m_commandProcessor(std::make_shared<Ipc::CommandProcessor>(u"KPZ_IPC")),
      m_pendingCommands(std::make_shared<PendingCommandsData>())
{
}

// The members end in reverse order: the overlay module shuts down before the
// controller and the processor, which joins its workers last.
ZUCApiImpl::~ZUCApiImpl() = default;

KPZResult ZUCApiImpl::init(const ZUCApiInitParams& params)
{
    if (!m_accessibilityController) {
        m_accessibilityController =
            std::make_shared<AccessibilityController>(m_commandProcessor, m_gameFolder, params.logCallback);
    }
    std::unique_ptr<Ipc::Commands::CheckApiVersion> reply;
    const Ipc::HResult sent =
        sendCommand(*m_commandProcessor,
                    std::make_unique<Ipc::Commands::CheckApiVersion>(m_gameFolder, apiVersionText(), false), reply);
    if (sent >= 0 && reply && reply->isSupported) {
        try {
            m_overlayClient = std::make_shared<OverlayClient>(m_commandProcessor, m_gameFolder);
        } catch (...) {
            // The instance works without an overlay.
        }
    }
    return KPZ_S_OK;
}

KPZResult ZUCApiImpl::gate(uint32_t required, uint32_t trusted) const
{
    return m_accessibilityController ? m_accessibilityController->gate(required, trusted) : KPZ_E_NOT_INITIALIZED;
}

// --- inner API --------------------------------------------------------------

ZUCApi::ZUCApi(const std::u16string& gameFolder)
    : m_impl(std::make_shared<ZUCApiImpl>(gameFolder)), m_loginSession(std::make_unique<LoginSession>(m_impl)),
      m_gameClient(std::make_unique<GameClient>(m_impl)), m_premiumSpectate(std::make_unique<PremiumSpectate>(m_impl)),
      m_inGameStore(std::make_unique<InGameStore>(m_impl))
{
}

ZUCApi::~ZUCApi() = default;

KPZResult ZUCApi::Release()
{
    m_inGameStore.reset();
    m_premiumSpectate.reset();
    m_gameClient.reset();
    m_loginSession.reset();
    m_impl.reset();
    delete this;
    return KPZ_S_OK;
}

KPZResult ZUCApi::Prepare(const KPZPrepareRequest* request)
{
    if (!request) {
        return KPZ_E_INVALID_ARG;
    }
    auto* controller = m_impl->accessibilityController();
    return controller ? controller->prepare(*request) : KPZ_E_NOT_INITIALIZED;
}

template <class Part, class Interface>
KPZResult ZUCApi::handOut(Part& part, Interface** out)
{
    if (!out) {
        return KPZ_E_INVALID_ARG;
    }
    auto* controller = m_impl->accessibilityController();
    if (!controller || !controller->prepared()) {
        return KPZ_E_NOT_INITIALIZED;
    }
    if (const KPZResult checked = controller->runChecks(0, 0); checked < 0) {
        return checked;
    }
    *out = &part;
    return KPZ_S_OK;
}

KPZResult ZUCApi::GetGameClient(IGameClient** out)
{
    return handOut(*m_gameClient, out);
}

KPZResult ZUCApi::GetZUCLoginSession(ILoginSession** out)
{
    return handOut(*m_loginSession, out);
}

KPZResult ZUCApi::GetPremiumSpectate(IPremiumSpectate** out)
{
    return handOut(*m_premiumSpectate, out);
}

KPZResult ZUCApi::GetInGameStore(IInGameStore** out)
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kNothing.required, kNothing.trusted); gated < 0) {
        return gated;
    }
    if (!out) {
        return KPZ_E_INVALID_ARG;
    }
    *out = m_inGameStore.get();
    return KPZ_S_OK;
}

KPZResult ZUCApi::IsAnotherGameRunning(int32_t* running)
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kNothing.required, kNothing.trusted); gated < 0) {
        return gated;
    }
    if (!running) {
        return KPZ_E_INVALID_ARG;
    }
    *running = 0;
    const KPZResult checked = impl->accessibilityController()->checkNoOtherGameRunning(false);
    if (checked == KPZ_E_ANOTHER_GAME_RUNNING) {
        *running = 1;
        return KPZ_S_OK;
    }
    return checked < 0 ? checked : KPZ_S_OK;
}

KPZResult ZUCApi::HighlightAnotherInstance()
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kNothing.required, kNothing.trusted); gated < 0) {
        return gated;
    }
    return impl->accessibilityController()->checkNoOtherGameRunning(true) == KPZ_E_ANOTHER_GAME_HIGHLIGHTED
               ? KPZ_S_OK
               : KPZ_E_UNSPECIFIED;
}

KPZResult ZUCApi::IsZUCInstalled(int32_t* installed)
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kNothing.required, kNothing.trusted); gated < 0) {
        return gated;
    }
    if (!installed) {
        return KPZ_E_INVALID_ARG;
    }
    struct stat entry {};
    const std::string path = Err::toUtf8(impl->launcherPath());
    *installed = !path.empty() && ::stat(path.c_str(), &entry) == 0 && !S_ISDIR(entry.st_mode) ? 1 : 0;
    return KPZ_S_OK;
}

KPZResult ZUCApi::GetHardwareId(char16_t* hardwareId256)
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kReady.required, kReady.trusted); gated < 0) {
        return gated;
    }
    if (!hardwareId256) {
        return KPZ_E_INVALID_ARG;
    }
    return exchange(impl->commandProcessor(), std::make_unique<Ipc::Commands::GetHardwareId>(),
                    Ipc::Commands::readHardwareId, *reinterpret_cast<char16_t(*)[256]>(hardwareId256));
}

KPZResult ZUCApi::GetZUCLanguage(char16_t* language8)
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kReady.required, kReady.trusted); gated < 0) {
        return gated;
    }
    if (!language8) {
        return KPZ_E_INVALID_ARG;
    }
    return exchange(impl->commandProcessor(), std::make_unique<Ipc::Commands::GetZUCLanguage>(),
                    Ipc::Commands::readZUCLanguage, *reinterpret_cast<char16_t(*)[8]>(language8));
}

KPZResult ZUCApi::IsLoginEnabled(int32_t* enabled)
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kImportedTrusted.required, kImportedTrusted.trusted); gated < 0) {
        return gated;
    }
    if (!enabled) {
        return KPZ_E_INVALID_ARG;
    }
    return exchange(impl->commandProcessor(), std::make_unique<Ipc::Commands::CheckLoginIsEnabled>(impl->gameFolder()),
                    Ipc::Commands::readLoginIsEnabled, *enabled);
}

KPZResult ZUCApi::NotifyClientRestart()
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kNothing.required, kNothing.trusted); gated < 0) {
        return gated;
    }
    Ipc::HResult ignored = Ipc::kFail;
    impl->commandProcessor().send(std::make_unique<Ipc::Commands::NotifyGameRestart>(impl->gameFolder()), ignored);
    return KPZ_S_OK;
}

KPZResult ZUCApi::GetPublication(int32_t* publication)
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kNothing.required, kNothing.trusted); gated < 0) {
        return gated;
    }
    if (!publication) {
        return KPZ_E_INVALID_ARG;
    }
    *publication = 3;
    return KPZ_S_OK;
}

KPZResult ZUCApi::SendStatEvent(const char16_t* name128, const char16_t* body8192)
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kImportedTrusted.required, kImportedTrusted.trusted); gated < 0) {
        return gated;
    }
    std::unique_ptr<Ipc::Commands::SendStatEvent> command;
    if (const KPZResult made = Ipc::Commands::makeSendStatEvent(impl->gameFolder(), name128, body8192, command);
        made < 0) {
        return made;
    }
    return exchange(impl->commandProcessor(), std::move(command), Ipc::Commands::readSendStatEvent);
}

// --- game client ------------------------------------------------------------

KPZResult GameClient::OpenGame()
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kImported.required, kImported.trusted); gated < 0) {
        return gated;
    }
    const std::u16string arguments =
        KPZ::makeKPZArguments(impl->gameFolder()) + u" --open -d \"" + impl->gameFolder() + u"\"";
    return KPZ::launchKPZ(arguments) ? KPZ_S_OK : KPZ_E_LAUNCH_FAILED;
}

KPZResult GameClient::UpdateGame()
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kImported.required, kImported.trusted); gated < 0) {
        return gated;
    }
    return impl->accessibilityController()->requestUpdate();
}

KPZResult GameClient::RepairGame()
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kImported.required, kImported.trusted); gated < 0) {
        return gated;
    }
    return exchange(impl->commandProcessor(), std::make_unique<Ipc::Commands::VerifyIntegrity>(impl->gameFolder()),
                    Ipc::Commands::readVerifyIntegrity);
}

KPZResult GameClient::GetLanguage(char16_t* language8)
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kImportedTrusted.required, kImportedTrusted.trusted); gated < 0) {
        return gated;
    }
    if (!language8) {
        return KPZ_E_INVALID_ARG;
    }
    return exchange(impl->commandProcessor(), std::make_unique<Ipc::Commands::GetGameLanguage>(impl->gameFolder()),
                    Ipc::Commands::readGameLanguage, *reinterpret_cast<char16_t(*)[8]>(language8));
}

namespace {

// Gate, argument check, installation state, then fill.
template <class Fill>
KPZResult withInstallationState(const std::shared_ptr<ZUCApiImpl>& impl, bool argumentsGiven, Fill fill)
{
    if (const KPZResult gated = impl->gate(kImportedTrusted.required, kImportedTrusted.trusted); gated < 0) {
        return gated;
    }
    if (!argumentsGiven) {
        return KPZ_E_INVALID_ARG;
    }
    Ipc::Commands::GetGameInstallationState::Info info;
    if (const KPZResult queried = queryInstallationState(impl->commandProcessor(), impl->gameFolder(), info);
        queried < 0) {
        return queried;
    }
    return fill(info);
}

} // namespace

KPZResult GameClient::GetInstalledDlc(char16_t (*entries)[128], uint32_t capacity, uint32_t* count)
{
    return withInstallationState(m_impl, entries && count, [&](const auto& info) {
        return fillList(info.installedDlc, entries, capacity, count);
    });
}

KPZResult GameClient::GetSelectedDlc(char16_t (*entries)[128], uint32_t capacity, uint32_t* count)
{
    return withInstallationState(m_impl, entries && count, [&](const auto& info) {
        return fillList(info.selectedDlc, entries, capacity, count);
    });
}

KPZResult GameClient::GetInstalledAppType(char16_t* appType32)
{
    return withInstallationState(m_impl, appType32 != nullptr,
                                 [&](const auto& info) { return fillText(info.installedAppType, appType32); });
}

KPZResult GameClient::GetSelectedClientType(char16_t* clientType32)
{
    return withInstallationState(m_impl, clientType32 != nullptr,
                                 [&](const auto& info) { return fillText(info.selectedClientType, clientType32); });
}

KPZResult GameClient::GetInstalledParts(char16_t (*entries)[32], uint32_t capacity, uint32_t* count)
{
    return withInstallationState(m_impl, entries && count, [&](const auto& info) {
        return fillList(info.installedParts, entries, capacity, count);
    });
}

// --- login session ----------------------------------------------------------

KPZResult LoginSession::GetLoginInfo(KPZLoginInfo* info)
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kLoggedInTrusted.required, kLoggedInTrusted.trusted); gated < 0) {
        return gated;
    }
    if (!info) {
        return KPZ_E_INVALID_ARG;
    }
    return exchange(impl->commandProcessor(), std::make_unique<Ipc::Commands::GetLoginInfo>(impl->gameFolder()),
                    Ipc::Commands::readLoginInfo, *info);
}

KPZResult LoginSession::GenerateAuthToken(KPZAuthToken* token)
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kLoggedInTrusted.required, kLoggedInTrusted.trusted); gated < 0) {
        return gated;
    }
    if (!token) {
        return KPZ_E_INVALID_ARG;
    }
    {
        std::lock_guard lock(impl->pendingCommands()->mutex);
        if (!impl->pendingCommands()->authTokenCommandId.empty()) {
            return KPZ_E_ASYNC_PENDING;
        }
    }
    return exchange(impl->commandProcessor(),
                    std::make_unique<Ipc::Commands::QueryHoxToken1>(impl->gameFolder(), false),
                    Ipc::Commands::readHoxToken1, *token);
}

KPZResult LoginSession::GenerateAuthTokenAsync(IAuthTokenCallback* callback)
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kLoggedInTrusted.required, kLoggedInTrusted.trusted); gated < 0) {
        return gated;
    }
    if (!callback) {
        return KPZ_E_INVALID_ARG;
    }
    auto command = std::make_unique<Ipc::Commands::QueryHoxToken1>(impl->gameFolder(), false);
    const std::u16string id = command->id();
    if (const KPZResult armed = prepareCancellation(*command); armed < 0) {
        return armed;
    }
    const auto pending = impl->pendingCommands();
    {
        std::lock_guard lock(pending->mutex);
        if (!pending->authTokenCommandId.empty()) {
            return KPZ_E_ASYNC_PENDING;
        }
        pending->authTokenCommandId = id;
    }
    const KPZAuthToken started{};
    callback->onAuthToken(1, &started, KPZ_S_OK);
    impl->commandProcessor().sendAsync(
        std::move(command), [callback, pending, id](std::unique_ptr<Ipc::Command> reply, Ipc::HResult sent) {
            const Ipc::Commands::TokenOutcome outcome = Ipc::Commands::readHoxToken1Async(sent, std::move(reply));
            {
                std::lock_guard lock(pending->mutex);
                if (pending->authTokenCommandId == id) {
                    pending->authTokenCommandId.clear();
                }
            }
            callback->onAuthToken(outcome.state, &outcome.token, outcome.result);
        });
    return KPZ_S_OK;
}

KPZResult LoginSession::CancelAuthTokenAsync()
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kLoggedInTrusted.required, kLoggedInTrusted.trusted); gated < 0) {
        return gated;
    }
    std::u16string id;
    {
        std::lock_guard lock(impl->pendingCommands()->mutex);
        id = std::exchange(impl->pendingCommands()->authTokenCommandId, {});
    }
    return id.empty() ? KPZ_S_OK : impl->commandProcessor().cancel(id);
}

KPZResult LoginSession::StoreRememberMeToken(const KPZAuthToken* token, const char16_t* description1024)
{
    if (!token) {
        return KPZ_E_INVALID_ARG;
    }
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kLoggedInTrusted.required, kLoggedInTrusted.trusted); gated < 0) {
        return gated;
    }
    std::unique_ptr<Ipc::Commands::SaveHoxToken2> command;
    if (const KPZResult made = Ipc::Commands::makeSaveHoxToken2(impl->gameFolder(), *token,
                                                                description1024 ? description1024 : u"", command);
        made < 0) {
        return made;
    }
    return exchange(impl->commandProcessor(), std::move(command), Ipc::Commands::readSaveHoxToken2);
}

KPZResult LoginSession::GetRememberMeToken(KPZAuthToken* token, char16_t* description1024)
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kLoggedInTrusted.required, kLoggedInTrusted.trusted); gated < 0) {
        return gated;
    }
    if (!token) {
        return KPZ_E_INVALID_ARG;
    }
    return exchange(impl->commandProcessor(), std::make_unique<Ipc::Commands::LoadHoxToken2>(impl->gameFolder()),
                    Ipc::Commands::readLoadHoxToken2, *token, description1024);
}

KPZResult LoginSession::GetAuthOption(const char* key, char16_t* value1024)
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kLoggedInTrusted.required, kLoggedInTrusted.trusted); gated < 0) {
        return gated;
    }
    if (!key || !value1024) {
        return KPZ_E_INVALID_ARG;
    }
    return exchange(impl->commandProcessor(),
                    std::make_unique<Ipc::Commands::GetAuthenticationOption>(impl->gameFolder(), key),
                    Ipc::Commands::readAuthenticationOption, *reinterpret_cast<char16_t(*)[1024]>(value1024));
}

KPZResult LoginSession::RequestCompleteAccount()
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kLoggedInTrusted.required, kLoggedInTrusted.trusted); gated < 0) {
        return gated;
    }
    return exchange(impl->commandProcessor(), std::make_unique<Ipc::Commands::CompleteAccount>(impl->gameFolder()),
                    Ipc::Commands::readCompleteAccount);
}

KPZResult LoginSession::GetAccountAttribute(const char* key, char16_t* value1024)
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kLoggedInTrusted.required, kLoggedInTrusted.trusted); gated < 0) {
        return gated;
    }
    if (!key || !value1024) {
        return KPZ_E_INVALID_ARG;
    }
    return exchange(impl->commandProcessor(),
                    std::make_unique<Ipc::Commands::GetAccountAttribute>(impl->gameFolder(), key),
                    Ipc::Commands::readAccountAttribute, *reinterpret_cast<char16_t(*)[1024]>(value1024));
}

} // namespace ZUC
