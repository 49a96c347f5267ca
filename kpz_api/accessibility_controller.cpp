#include "kpz_api/accessibility_controller.h"

#include <unistd.h>

#include <array>

#include "kpz_api/commands/cmd_api_version_import.h"
#include "kpz_api/commands/cmd_game_installation.h"
#include "kpz_api/commands/cmd_game_store.h"
#include "kpz_api/commands/cmd_verify_docs_login.h"
#include "kpz_api/discovery.h"
#include "kpz_api/install_prompt.h"
#include "kpz_api/ipc_errors.h"
#include "kpz_api/version.h"
#include "winipc/message_pipe.h"

namespace ZUC {

namespace {

// Each public request bit and the inner state it asks for, in check order.
struct Requirement {
    uint32_t inner;
    uint64_t publicBit;
};
constexpr std::array<Requirement, 7> kRequirements = {{
    {State::kRunningMarks, 0},
    {State::kReadyForInteraction, 1},
    {State::kNoOtherGameRunning, 16},
    {State::kGameImported, 2},
    {State::kLoggedIn, 4},
    {State::kLegalDocsAccepted, 8},
    {State::kUpdateFinished, 32},
}};

constexpr int32_t kReasonTooOld = 108;
constexpr int32_t kReasonNotInstalled = 110;
constexpr int32_t kReasonGameRunning = 111;
constexpr int32_t kReasonOtherGameRunning = 112;

constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorAccessDenied = 5;

const char16_t kRunningGamesMutex[] = u"kpz_running_games_mtx";

} // namespace

uint32_t closure(uint32_t mask)
{
    if (mask & (State::kLoggedIn | State::kLegalDocsAccepted | State::kUpdateFinished)) {
        mask |= State::kGameImported;
    }
    if (mask & State::kGameImported) {
        mask |= State::kReadyForInteraction;
    }
    return mask;
}

std::string apiVersionText()
{
    KPZ::Version version;
    KPZ::Version::parse("24.00.01.0432", version);
    return version.text();
}

KPZResult BaseAccessibilityController::prepare(const KPZPrepareRequest& request)
{
    if (!m_state) {
        m_state = std::make_shared<uint32_t>(0);
    }
    uint32_t required = State::kRunningMarks;
    uint32_t mayAct = State::kRunningMarks;
    for (const Requirement& requirement : kRequirements) {
        if (requirement.publicBit == 0 || !(request.requirements & requirement.publicBit)) {
            continue;
        }
        const uint32_t states = closure(requirement.inner);
        if (request.mayAct == 1) {
            mayAct |= states;
        } else if (request.mayAct != 0) {
            return KPZ_E_INVALID_ARG;
        }
        required |= states;
    }
    return runChecks(required, mayAct);
}

KPZResult BaseAccessibilityController::runChecks(uint32_t required, uint32_t mayAct)
{
    if (!m_state) {
        m_state = std::make_shared<uint32_t>(0);
    }
    required = closure(required);
    mayAct = closure(mayAct);
    for (const Requirement& requirement : kRequirements) {
        if (!(required & requirement.inner)) {
            continue;
        }
        const KPZResult result = runCheck(requirement.inner, (mayAct & requirement.inner) != 0);
        if (result < 0) {
            return result;
        }
        *m_state |= requirement.inner;
    }
    return KPZ_S_OK;
}

KPZResult BaseAccessibilityController::runCheck(uint32_t bit, bool mayAct)
{
    switch (bit) {
    case State::kRunningMarks:
        return ensureRunningMarks(mayAct);
    case State::kReadyForInteraction:
        return checkReadyForInteraction(mayAct);
    case State::kNoOtherGameRunning:
        return checkNoOtherGameRunning(mayAct);
    case State::kGameImported:
        return checkGameImported(mayAct);
    case State::kLoggedIn:
        return checkLoggedIn(mayAct);
    case State::kLegalDocsAccepted:
        return checkLegalDocsAccepted(mayAct);
    default:
        return checkUpdateFinished(mayAct);
    }
}

KPZResult BaseAccessibilityController::gate(uint32_t required, uint32_t trusted)
{
    if (!m_state) {
        return KPZ_E_NOT_INITIALIZED;
    }
    const uint32_t needed = closure(required);
    if ((*m_state & needed) != needed) {
        return KPZ_E_NOT_INITIALIZED;
    }
    return runChecks(required & ~trusted, 0);
}

AccessibilityController::AccessibilityController(std::shared_ptr<Ipc::CommandProcessor> commandProcessor,
                                                 const std::u16string& gameFolder, ILogCallback* logCallback)
    : m_gameId(KPZ::getGameId(gameFolder)), m_gameFolder(gameFolder), m_commandProcessor(std::move(commandProcessor)),
      m_logCallback(logCallback)
{
}

void AccessibilityController::dropRunningMarks()
{
    m_mutexData.reset();
}

KPZResult AccessibilityController::ensureRunningMarks(bool mayAct)
{
    if (m_mutexData) {
        return KPZ_S_OK;
    }
    if (!mayAct) {
        return KPZ_E_NOT_INITIALIZED;
    }
    try {
        auto marks = std::make_shared<MutexData>();
        marks->gameMutex = Ipc::AppMutex::create(KPZ::getGameIdText(m_gameId).c_str());
        marks->runningGamesMutex = Ipc::AppMutex::create(kRunningGamesMutex);
        m_mutexData = std::move(marks);
        return KPZ_S_OK;
    } catch (const Err::GenericError<Ipc::AppMutexErrors::Base_traits>&) {
        return KPZ_E_SYNC_FAILED;
    } catch (...) {
        return KPZ_E_INTERNAL;
    }
}

KPZResult AccessibilityController::checkReadyForInteraction(bool mayAct)
{
    const KPZResult installed = KPZ::checkKPZVersion();
    if (installed < 0 && mayAct) {
        try {
            KPZ::Prompt::proposeInstall(installed == KPZ_E_API_VERSION_UNSUPPORTED ? kReasonTooOld
                                                                                   : kReasonNotInstalled);
        } catch (const Err::Error&) {
            return KPZ_E_CRITICAL;
        }
        return installed;
    }
    if (const KPZResult probed = probePipe(mayAct); probed != KPZ_S_OK) {
        return probed;
    }
    const KPZResult checked = checkVersion(m_firstConnection);
    m_firstConnection = false;
    return checked;
}

KPZResult AccessibilityController::probePipe(bool mayAct)
{
    std::unique_ptr<WinIpc::MessagePipe> pipe;
    const uint32_t error = WinIpc::MessagePipe::connect(u"KPZ_IPC", pipe);
    pipe.reset();
    if (error == kErrorFileNotFound) {
        if (!mayAct) {
            return KPZ_E_NOT_RUNNING;
        }
        return KPZ::launchKPZ(KPZ::makeKPZArguments(m_gameFolder)) ? KPZ_E_STARTING : KPZ_E_LAUNCH_FAILED;
    }
    if (error == kErrorAccessDenied) {
        if (!mayAct) {
            return KPZ_E_OTHER_SESSION;
        }
        return KPZ::launchKPZ(KPZ::makeKPZArguments(m_gameFolder)) ? KPZ_E_OTHER_SESSION_CLOSE_REQUESTED
                                                                   : KPZ_E_OTHER_SESSION_CLOSE_FAILED;
    }
    // Opened, busy or any other error: the game center is there.
    return KPZ_S_OK;
}

KPZResult AccessibilityController::checkVersion(bool sendStatEvent)
{
    try {
        std::unique_ptr<Ipc::Commands::CheckApiVersion> reply;
        const Ipc::HResult sent = sendCommand(
            *m_commandProcessor,
            std::make_unique<Ipc::Commands::CheckApiVersion>(m_gameFolder, apiVersionText(), sendStatEvent), reply);
        if (sent < 0) {
            return sent;
        }
        if (!reply) {
            return KPZ_E_CRITICAL;
        }
        return reply->isSupported ? KPZ_S_OK : KPZ_E_API_VERSION_UNSUPPORTED;
    } catch (const std::exception&) {
        return KPZ_E_UNSPECIFIED;
    }
}

KPZResult AccessibilityController::checkGameImported(bool mayAct)
{
    using Status = Ipc::Commands::VerifyGameImported::Status;
    if (!m_commandProcessor) {
        return KPZ_E_CRITICAL;
    }
    if (m_gameFolder.empty()) {
        return KPZ_E_BAD_GAME_INFO;
    }
    std::unique_ptr<Ipc::Commands::VerifyGameImported> reply;
    const Ipc::HResult sent =
        sendCommand(*m_commandProcessor, std::make_unique<Ipc::Commands::VerifyGameImported>(m_gameFolder), reply);
    if (sent < 0) {
        return sent;
    }
    if (!reply) {
        return KPZ_E_CRITICAL;
    }
    if (!reply->message.empty() && m_logCallback) {
        m_logCallback->onLog(reply->message.c_str());
    }
    const auto status = static_cast<int32_t>(reply->status);
    if (status == static_cast<int32_t>(Status::None)) {
        return KPZ_E_CRITICAL;
    }
    if (status == static_cast<int32_t>(Status::Error)) {
        return KPZ_E_UNSPECIFIED;
    }
    if (status >= static_cast<int32_t>(Status::ImportFailed)) {
        return mayAct ? KPZ_E_IMPORT_FAILED : KPZ_E_GAME_NOT_IMPORTED;
    }
    if (status == static_cast<int32_t>(Status::NotImported)) {
        if (!mayAct) {
            return KPZ_E_GAME_NOT_IMPORTED;
        }
        const std::u16string arguments = KPZ::makeKPZArguments(m_gameFolder) + u" --open -d \"" + m_gameFolder + u"\"";
        return KPZ::launchKPZ(arguments) ? KPZ_E_IMPORT_STARTED : KPZ_E_LAUNCH_FAILED;
    }
    return KPZ_S_OK;
}

KPZResult AccessibilityController::checkLoggedIn(bool mayAct)
{
    if (!m_commandProcessor) {
        return KPZ_E_CRITICAL;
    }
    std::unique_ptr<Ipc::Commands::VerifyLogin> reply;
    const Ipc::HResult sent = sendCommand(
        *m_commandProcessor, std::make_unique<Ipc::Commands::VerifyLogin>(m_gameFolder, mayAct ? 1 : 0), reply);
    if (sent < 0) {
        return sent;
    }
    if (!reply) {
        return KPZ_E_CRITICAL;
    }
    switch (const auto status = static_cast<int32_t>(reply->status)) {
    case 0:
        return KPZ_E_CRITICAL;
    case 2:
        return KPZ_E_LOGIN_STARTED;
    case 3:
        return KPZ_E_UNSPECIFIED;
    case 4:
        return KPZ_E_GAME_NOT_IMPORTED;
    case 6:
        return KPZ_E_CANCELLED;
    case 7:
        return KPZ_E_NETWORK;
    default:
        if (status == 5 || status >= 8) {
            return mayAct ? KPZ_E_LOGIN_FAILED : KPZ_E_NO_USER;
        }
        return KPZ_S_OK;
    }
}

KPZResult AccessibilityController::checkLegalDocsAccepted(bool mayAct)
{
    if (!m_commandProcessor) {
        return KPZ_E_CRITICAL;
    }
    std::unique_ptr<Ipc::Commands::VerifyLegalDocsAccepted> reply;
    const Ipc::HResult sent =
        sendCommand(*m_commandProcessor,
                    std::make_unique<Ipc::Commands::VerifyLegalDocsAccepted>(m_gameFolder, mayAct ? 1 : 0), reply);
    if (sent < 0) {
        return sent;
    }
    if (!reply) {
        return KPZ_E_CRITICAL;
    }
    switch (const auto status = static_cast<int32_t>(reply->status)) {
    case 0:
        return KPZ_E_CRITICAL;
    case 2:
        return KPZ_E_GAME_NOT_IMPORTED;
    case 3:
        return KPZ_E_UNSPECIFIED;
    case 4:
        return KPZ_E_LEGAL_DOCS_REQUESTED;
    case 5:
        return KPZ_E_LEGAL_DOCS_NOT_ACCEPTED;
    default:
        return status >= 6 ? KPZ_E_CRITICAL : KPZ_S_OK;
    }
}

KPZResult AccessibilityController::checkNoOtherGameRunning(bool highlight)
{
    const bool own = m_mutexData != nullptr;
    try {
        const KPZResult game = judgeMutex(KPZ::getGameIdText(m_gameId), kReasonGameRunning, own, highlight);
        if (game < 0) {
            return game;
        }
        return judgeMutex(kRunningGamesMutex, kReasonOtherGameRunning, own, highlight);
    } catch (const Err::GenericError<Ipc::AppMutexErrors::Base_traits>&) {
        return KPZ_E_SYNC_FAILED;
    } catch (...) {
        return KPZ_E_INTERNAL;
    }
}

KPZResult AccessibilityController::judgeMutex(const std::u16string& name, int32_t promptReason, bool own,
                                              bool highlight)
{
    int others = 0;
    if (!Ipc::AppMutex::isAppActive(name.c_str(), &others) || others == 0) {
        return KPZ_S_OK;
    }
    if (own && --others == 0) {
        return KPZ_S_OK;
    }
    if (!highlight) {
        return KPZ_E_ANOTHER_GAME_RUNNING;
    }
    Ipc::HResult sent = KPZ_E_UNSPECIFIED;
    auto reply = m_commandProcessor->send(
        std::make_unique<Ipc::Commands::HighlightRunningGame>(m_gameFolder, static_cast<uint32_t>(::getpid())), sent);
    if (Ipc::Commands::readHighlightRunningGame(sent, std::move(reply)) == KPZ_S_OK) {
        return KPZ_E_ANOTHER_GAME_HIGHLIGHTED;
    }
    try {
        KPZ::Prompt::proposeInstall(promptReason);
    } catch (const Err::Error&) {
        return KPZ_E_HIGHLIGHT_FAILED;
    }
    return KPZ_E_ANOTHER_GAME_HIGHLIGHTED;
}

KPZResult queryInstallationState(Ipc::CommandProcessor& processor, const std::u16string& gameFolder,
                                 Ipc::Commands::GetGameInstallationState::Info& info)
{
    using Ipc::Commands::GetGameInstallationState;
    std::unique_ptr<GetGameInstallationState> reply;
    const Ipc::HResult sent =
        sendCommand(processor, std::make_unique<GetGameInstallationState>(gameFolder), reply, KPZ_E_UNSPECIFIED);
    if (sent < 0) {
        return sent;
    }
    if (!reply) {
        return KPZ_E_UNSPECIFIED;
    }
    if (reply->result == GetGameInstallationState::Result::GameNotImported) {
        return KPZ_E_GAME_NOT_IMPORTED;
    }
    if (reply->result != GetGameInstallationState::Result::Ok) {
        return KPZ_E_UNSPECIFIED;
    }
    info = std::move(reply->info);
    return KPZ_S_OK;
}

KPZResult AccessibilityController::checkUpdateFinished(bool mayAct)
{
    Ipc::Commands::GetGameInstallationState::Info info;
    if (const KPZResult queried = queryInstallationState(*m_commandProcessor, m_gameFolder, info); queried < 0) {
        return queried;
    }
    if (info.updateFinished) {
        return KPZ_S_OK;
    }
    if (!mayAct) {
        return KPZ_E_UPDATE_NOT_FINISHED;
    }
    return requestUpdate() < 0 ? KPZ_E_UPDATE_START_FAILED : KPZ_E_UPDATE_REQUESTED;
}

KPZResult AccessibilityController::requestUpdate()
{
    Ipc::HResult sent = Ipc::kFail;
    auto reply = m_commandProcessor->send(std::make_unique<Ipc::Commands::UpdateGame>(m_gameFolder, u""), sent);
    return Ipc::Commands::readUpdateGame(sent, std::move(reply));
}

} // namespace ZUC
