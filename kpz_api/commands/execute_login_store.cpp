// The receiving side of the login, account, store, spectate and game commands.
#include "kpz_api/description.h"
#include "kpz_api/targets.h"

namespace Ipc::Commands {

using Description::arg;
using Description::format;

void GetHardwareId::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.getHardwareIdTarget();
    if (!targetPresent(m_target != nullptr, "m_target", "commands\\cmd_get_hardware_id", __LINE__,
                       "Ipc::Commands::GetHardwareId::execute")) {
        return;
    }
    m_target->getHardwareId([this](const Data& replied) {
        data = replied;
        executed(false);
    });
}

std::u16string GetHardwareId::description() const
{
    return u"GetHardwareId: ()";
}

void GetLoginInfo::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.getLoginInfoTarget();
    if (!targetPresent(m_target != nullptr, "m_target", "commands\\cmd_get_login_info", __LINE__,
                       "Ipc::Commands::GetLoginInfo::execute")) {
        return;
    }
    const auto store = [this](const Info& replied) {
        info = replied;
        executed(false);
    };
    if (gameFolder.empty()) {
        m_target->getLoginInfo(store);
    } else {
        m_target->getLoginInfo(gameFolder, store);
    }
}

std::u16string GetLoginInfo::description() const
{
    return format(u"GetLoginInfo: (gameFolder: %1)", {gameFolder});
}

void QueryHoxToken1::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.queryHoxToken1Target();
    if (!targetPresent(m_target != nullptr, "m_target", "commands\\cmd_query_hox_token1", __LINE__,
                       "Ipc::Commands::QueryHoxToken1::execute")) {
        return;
    }
    m_target->queryHoxToken1(gameFolder, loginDialogAllowed, [this](const Data& replied) {
        data = replied;
        executed(false);
    });
}

void QueryHoxToken1::cancelExecution()
{
    if (m_target) {
        m_target->cancel();
    }
}

std::u16string QueryHoxToken1::description() const
{
    return format(u"QueryHoxToken1: (gameFolder: %1, loginDialogAllowed: %2)", {gameFolder, arg(loginDialogAllowed)});
}

void SaveHoxToken2::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.saveHoxToken2Target();
    if (!targetPresent(m_target != nullptr, "m_target", "commands\\cmd_hox_token2_io", __LINE__,
                       "Ipc::Commands::SaveHoxToken2::execute")) {
        return;
    }
    m_target->saveHoxToken2(gameFolder, data, [this](HoxToken2Data::Status replied) {
        data.status = replied;
        executed(false);
    });
}

std::u16string SaveHoxToken2::description() const
{
    // Never the token itself.
    return format(u"SaveHoxToken2: (gameFolder: %1, hoxId: %2, description: %3)",
                  {gameFolder, data.hoxId, data.description});
}

void LoadHoxToken2::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.loadHoxToken2Target();
    if (!targetPresent(m_target != nullptr, "m_target", "commands\\cmd_hox_token2_io", __LINE__,
                       "Ipc::Commands::LoadHoxToken2::execute")) {
        return;
    }
    m_target->loadHoxToken2(gameFolder, [this](const HoxToken2Data& replied) {
        data = replied;
        executed(false);
    });
}

std::u16string LoadHoxToken2::description() const
{
    return format(u"LoadHoxToken2: (gameFolder: %1)", {gameFolder});
}

void GetGameLanguage::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.getGameLanguageTarget();
    if (!targetPresent(m_target != nullptr, "m_target", "commands\\cmd_get_game_language", __LINE__,
                       "Ipc::Commands::GetGameLanguage::execute")) {
        return;
    }
    m_target->getGameLanguage(gameFolder, [this](const Data& replied) {
        data = replied;
        executed(false);
    });
}

std::u16string GetGameLanguage::description() const
{
    return format(u"GetGameLanguage: (gameFolder: %1)", {gameFolder});
}

void GetZUCLanguage::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.getZUCLanguageTarget();
    if (!targetPresent(m_target != nullptr, "m_target", "commands\\cmd_get_zuc_language", __LINE__,
                       "Ipc::Commands::GetZUCLanguage::execute")) {
        return;
    }
    m_target->getZUCLanguage([this](const Data& replied) {
        data = replied;
        executed(false);
    });
}

std::u16string GetZUCLanguage::description() const
{
    return u"GetGCLanguage: ()";
}

void GetAuthenticationOption::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.getAuthenticationOptionTarget();
    if (!targetPresent(m_target != nullptr, "m_target", "commands\\cmd_get_authentication_option", __LINE__,
                       "Ipc::Commands::GetAuthenticationOption::execute")) {
        return;
    }
    m_target->getAuthenticationOption(gameFolder, key, [this](const Data& replied) {
        data = replied;
        executed(true);
    });
}

std::u16string GetAuthenticationOption::description() const
{
    return format(u"GetAuthenticationOption: (gameFolder: %1, optionKey: %2)", {gameFolder, arg(key)});
}

void GetAccountAttribute::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.getAccountAttributeTarget();
    if (!targetPresent(m_target != nullptr, "m_target", "commands\\cmd_get_account_attribute", __LINE__,
                       "Ipc::Commands::GetAccountAttribute::execute")) {
        return;
    }
    m_target->getAccountAttribute(gameFolder, key, [this](const Data& replied) {
        data = replied;
        executed(true);
    });
}

std::u16string GetAccountAttribute::description() const
{
    return format(u"GetAccountAttribute: (gameFolder: %1, attributeKey: %2)", {gameFolder, arg(key)});
}

void CheckLoginIsEnabled::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.checkLoginIsEnabledTarget();
    if (!targetPresent(m_target != nullptr, "m_target", "commands\\cmd_check_login_is_enabled", __LINE__,
                       "Ipc::Commands::CheckLoginIsEnabled::execute")) {
        return;
    }
    m_target->checkLoginIsEnabled(gameFolder, [this](const Data& replied) {
        data = replied;
        executed(false);
    });
}

std::u16string CheckLoginIsEnabled::description() const
{
    return format(u"CheckLoginIsEnabled: (gameFolder: %1)", {gameFolder});
}

void CompleteAccount::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.completeAccountTarget();
    if (!targetPresent(m_target != nullptr, "m_target", "commands\\cmd_complete_account", __LINE__,
                       "Ipc::Commands::CompleteAccount::execute")) {
        return;
    }
    m_target->completeAccount(gameFolder, [this](const Result& replied) {
        result = replied;
        executed(true);
    });
}

std::u16string CompleteAccount::description() const
{
    return format(u"CompleteAccount: (gameFolder: %1)", {gameFolder});
}

void HighlightRunningGame::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.highlightRunningGameTarget();
    if (!targetPresent(m_target != nullptr, "m_target", "commands\\cmd_highlight_game", __LINE__,
                       "Ipc::Commands::HighlightRunningGame::execute")) {
        return;
    }
    m_target->highlightRunningGame(gameFolder, processId, [this](Status replied) {
        status = replied;
        executed(true);
    });
}

std::u16string HighlightRunningGame::description() const
{
    return format(u"HighlightRunningGame: (gameFolder: %1, processId: %2)", {gameFolder, arg(processId)});
}

void SendStatEvent::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.sendStatEventTarget();
    if (!targetPresent(m_target != nullptr, "m_target", "commands\\cmd_send_stat_event", __LINE__,
                       "Ipc::Commands::SendStatEvent::execute")) {
        return;
    }
    m_target->sendStatEvent(gameFolder, data, [this](StatEventData::Status replied) {
        data.status = replied;
        executed(false);
    });
}

std::u16string SendStatEvent::description() const
{
    return format(u"SendStatEvent: (gameFolder: %1, data.name: %2, data.body: %3)", {gameFolder, data.name, data.body});
}

void PurchaseItem::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.purchaseItemTarget();
    if (!m_target) {
        return; // no check of its own; without a target nothing runs
    }
    m_target->purchaseItem(
        gameFolder, storefrontId, itemId, amount, language,
        [this](Detail::PurchaseStatus replied) {
            status = replied;
            executed(false);
        },
        overlayClientId);
}

void PurchaseItem::cancelExecution()
{
    if (m_target) {
        m_target->cancel();
    }
}

std::u16string PurchaseItem::description() const
{
    return u"PurchaseItem {gameFolder: " + gameFolder + u" storefrontId: " + storefrontId + u" itemId: " + itemId +
           u" amount: " + arg(amount) + u" language: " + language + u" status: " + Detail::purchaseStatusText(status) +
           u"}";
}

void OpenStorefront::execute(Targets::ITargetProvider& provider)
{
    const auto target = provider.openStorefrontTarget();
    if (!target) {
        return; // no check of its own; without a target nothing runs
    }
    target->openStorefront(
        gameFolder, storefrontId, language,
        [this](Detail::PurchaseStatus replied) {
            m_keptTarget.reset();
            status = replied;
            executed(false);
        },
        overlayClientId);
    m_keptTarget = target;
}

void OpenStorefront::cancelExecution()
{
    if (m_keptTarget) {
        m_keptTarget->close();
    }
}

std::u16string OpenStorefront::description() const
{
    return u"OpenStorefront {gameFolder: " + gameFolder + u", storefrontId:" + storefrontId + u", language: " +
           language + u"}";
}

void UpdateGame::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.updateGameTarget();
    if (!targetPresent(m_target != nullptr, "m_target", "commands\\cmd_update_game", __LINE__,
                       "Ipc::Commands::UpdateGame::execute")) {
        return;
    }
    m_target->updateGame(
        installPath, statusOutputPath,
        [this](const Status& replied) {
            status = replied;
            executed(true);
        },
        isCommandLine);
}

std::u16string UpdateGame::description() const
{
    return format(u"UpdateGame: (installPath: %1, statusOutputPath: %2, isCommandLine: %3)",
                  {installPath, statusOutputPath, arg(isCommandLine)});
}

void VerifyIntegrity::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.verifyIntegrityTarget();
    if (!targetPresent(m_target != nullptr, "m_target", "commands\\cmd_verify_integrity", __LINE__,
                       "Ipc::Commands::VerifyIntegrity::execute")) {
        return;
    }
    m_target->verifyIntegrity(
        gamePath,
        [this](const Status& replied) {
            status = replied;
            executed(true);
        },
        isCommandLine);
}

std::u16string VerifyIntegrity::description() const
{
    return format(u"VerifyIntegrity: (gamePath: %1, isCommandLine: %2)", {gamePath, arg(isCommandLine)});
}

void OpenPremiumSpectate::execute(Targets::ITargetProvider& provider)
{
    m_target = provider.openPremiumSpectateTarget();
    if (!targetPresent(m_target != nullptr, "m_target", "commands\\cmd_premium_spectate", __LINE__,
                       "Ipc::Commands::OpenPremiumSpectate::execute")) {
        return;
    }
    m_target->openPremiumSpectate(overlayClientId, gameFolder, useOverlay, [this](bool closedWith) {
        onCloseResult = closedWith;
        executed(false);
    });
}

void OpenPremiumSpectate::cancelExecution()
{
    if (m_target) {
        m_target->close(overlayClientId);
    }
}

std::u16string OpenPremiumSpectate::description() const
{
    return format(u"OpenPremiumSpectate: (overlayClientId: %1, gameFolder: %2, useOverlay: %3, onCloseResult: %4)",
                  {arg(overlayClientId), gameFolder, arg(useOverlay), arg(onCloseResult)});
}

} // namespace Ipc::Commands
