// The receiving side of the game-state, verification and overlay commands.
#include "kpz_api/description.h"
#include "kpz_api/targets.h"

namespace Ipc::Commands {

using Description::arg;
using Description::format;

void VerifyGameImported::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.verifyGameImportedTarget();
    if (!targetPresent(m_target != nullptr, "m_target", "commands\\cmd_verify_game_imported", __LINE__,
                       "Ipc::Commands::VerifyGameImported::execute")) {
        return;
    }
    m_target->verifyGameImported(gameFolder, [this](const Status& replied, std::u16string text) {
        status = replied;
        message = std::move(text);
        executed(false);
    });
}

std::u16string VerifyGameImported::description() const
{
    return format(u"VerifyGameImported: (gameFolder: %1)", {gameFolder});
}

void VerifyLogin::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.verifyLoginTarget();
    if (!targetPresent(m_target != nullptr, "m_target", "commands\\cmd_verify_login", __LINE__,
                       "Ipc::Commands::VerifyLogin::execute")) {
        return;
    }
    m_target->verifyLogin(gameFolder, verificationType, [this](const Status& replied) {
        status = replied;
        executed(false);
    });
}

std::u16string VerifyLogin::description() const
{
    return format(u"VerifyLogin: (gameFolder: %1, verificationType: %2)", {gameFolder, arg(verificationType)});
}

void VerifyLegalDocsAccepted::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.verifyLegalDocsAcceptedTarget();
    if (!targetPresent(m_target != nullptr, "m_target", "commands\\cmd_verify_legal_docs_accepted", __LINE__,
                       "Ipc::Commands::VerifyLegalDocsAccepted::execute")) {
        return;
    }
    m_target->verifyLegalDocsAccepted(gameFolder, verificationType, [this](const Status& replied) {
        status = replied;
        executed(false);
    });
}

std::u16string VerifyLegalDocsAccepted::description() const
{
    return format(u"VerifyLegalDocsAccepted: (gameFolder: %1, verificationType: %2)",
                  {gameFolder, arg(verificationType)});
}

void CheckApiVersion::execute(Targets::ITargetProvider& provider)
{
    const auto target = provider.checkApiVersionTarget();
    if (!targetPresent(target != nullptr, "target", "commands\\cmd_check_api_version", __LINE__,
                       "Ipc::Commands::CheckApiVersion::execute")) {
        return;
    }
    // A refusal travels in the reply; the library has no log core to note it.
    isSupported = target->checkApiVersion(gameFolder, version, sendStatEvent);
    executed(true);
}

std::u16string CheckApiVersion::description() const
{
    return format(u"CheckApiVersion: (gameFolder: %1, version: %2, sendStatEvent: %3)",
                  {gameFolder, arg(version), arg(sendStatEvent)});
}

void GetGameInstallationState::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.getGameInstallationStateTarget();
    if (!targetPresent(m_target != nullptr, "m_target", "commands\\cmd_get_installation_state", __LINE__,
                       "Ipc::Commands::GetGameInstallationState::execute")) {
        return;
    }
    m_target->getGameInstallationState(gameFolder, [this](Result replied, const Info& repliedInfo) {
        info = repliedInfo;
        result = replied;
        executed(true);
    });
}

std::u16string GetGameInstallationState::description() const
{
    return format(u"GetGameInstallationState: (gameFolder: %1)", {gameFolder});
}

void NotifyGameRestart::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.notifyGameRestartTarget();
    if (!targetPresent(m_target != nullptr, "m_target", "commands\\cmd_notify_game_restart", __LINE__,
                       "Ipc::Commands::NotifyGameRestart::execute")) {
        return;
    }
    m_target->notifyGameRestart(gameDirectory, m_onExecuted);
}

std::u16string NotifyGameRestart::description() const
{
    return format(u"NotifyGameRestart: (gameDirectory: %1)", {gameDirectory});
}

void GetOverlayParams::execute(Targets::ITargetProvider& provider)
{
    // No check: a peer without the target leaves the reply as it is.
    if (const auto target = provider.getOverlayParamsTarget()) {
        target->getOverlayParams(clientAppDirectory, x64client,
                                 [this](Targets::IGetOverlayParamsTarget::OverlayParams params) {
                                     overlayClientPath = std::move(params.overlayClientPath);
                                     graphicsApi = static_cast<GraphicsApi>(params.graphicsApi);
                                     overlayFlag = params.overlayFlag;
                                     executed(false);
                                 });
    }
}

std::u16string GetOverlayParams::description() const
{
    return format(u"GetOverlayParams: (clientAppDirectory: %1, x64client: %2, graphicsApi: %3)",
                  {clientAppDirectory, arg(x64client), graphicsApiText(graphicsApi)});
}

void ReportOverlayInitResult::execute(Targets::ITargetProvider& provider)
{
    if (const auto target = provider.reportOverlayInitResultTarget()) {
        target->reportOverlayInitResult(clientAppDirectory, initResult, errorCode, x64Client);
        executed(false);
    }
}

std::u16string ReportOverlayInitResult::description() const
{
    return format(u"ReportOverlayInitResult: (clientAppDirectory: %1, initResult: %2, errorCode: %3, x64Client: %4)",
                  {clientAppDirectory, arg(initResult), arg(errorCode), arg(x64Client)});
}

} // namespace Ipc::Commands
