#pragma once

// The receiving side of the commands: the game center implements a target
// provider and the targets; a command's execute runs it against them. The
// library itself never executes a command.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kpz_api/commands/cmd_account_language.h"
#include "kpz_api/commands/cmd_api_version_import.h"
#include "kpz_api/commands/cmd_game_installation.h"
#include "kpz_api/commands/cmd_game_store.h"
#include "kpz_api/commands/cmd_login_tokens.h"
#include "kpz_api/commands/cmd_overlay.h"
#include "kpz_api/commands/cmd_verify_docs_login.h"

namespace Ipc::Targets {

using namespace Ipc::Commands;

class IVerifyGameImportedTarget {
public:
    virtual ~IVerifyGameImportedTarget() = default;
    virtual void verifyGameImported(
        const std::u16string& gameFolder,
        const std::function<void(const VerifyGameImported::Status&, std::u16string)>& callback) = 0;
};

class IVerifyLoginTarget {
public:
    virtual ~IVerifyLoginTarget() = default;
    virtual void verifyLogin(const std::u16string& gameFolder, int32_t verificationType,
                             const std::function<void(const VerifyLogin::Status&)>& callback) = 0;
};

class IVerifyLegalDocsAcceptedTarget {
public:
    virtual ~IVerifyLegalDocsAcceptedTarget() = default;
    virtual void verifyLegalDocsAccepted(
        const std::u16string& gameFolder, int32_t verificationType,
        const std::function<void(const VerifyLegalDocsAccepted::Status&)>& callback) = 0;
};

class ICheckApiVersionTarget {
public:
    virtual ~ICheckApiVersionTarget() = default;
    virtual bool checkApiVersion(const std::u16string& gameFolder, const std::string& version, bool sendStatEvent) = 0;
};

class IGetGameInstallationStateTarget {
public:
    virtual ~IGetGameInstallationStateTarget() = default;
    virtual void getGameInstallationState(
        const std::u16string& gameFolder,
        const std::function<void(GetGameInstallationState::Result, const GetGameInstallationState::Info&)>&
            callback) = 0;
};

class INotifyGameRestartTarget {
public:
    virtual ~INotifyGameRestartTarget() = default;
    // The target itself invokes onExecuted, the command's completion handler.
    virtual void notifyGameRestart(const std::u16string& gameDirectory, const std::function<void()>& onExecuted) = 0;
};

class IGetOverlayParamsTarget {
public:
    struct OverlayParams {
        std::u16string overlayClientPath;
        int32_t graphicsApi = 0;
        bool overlayFlag = false;
    };
    virtual ~IGetOverlayParamsTarget() = default;
    virtual void getOverlayParams(std::u16string clientAppDirectory, bool x64client,
                                  std::function<void(OverlayParams)> callback) = 0;
};

class IReportOverlayInitResultTarget {
public:
    virtual ~IReportOverlayInitResultTarget() = default;
    virtual void reportOverlayInitResult(std::u16string clientAppDirectory, bool initResult, uint32_t errorCode,
                                         bool x64Client) = 0;
};

class IGetHardwareIdTarget {
public:
    virtual ~IGetHardwareIdTarget() = default;
    virtual void getHardwareId(const std::function<void(const GetHardwareId::Data&)>& callback) = 0;
};

class IGetLoginInfoTarget {
public:
    using Callback = std::function<void(const GetLoginInfo::Info&)>;
    virtual ~IGetLoginInfoTarget() = default;
    virtual void getLoginInfo(const Callback& callback) = 0;
    virtual void getLoginInfo(const std::u16string& gameFolder, const Callback& callback) = 0;
};

class IQueryHoxToken1Target {
public:
    virtual ~IQueryHoxToken1Target() = default;
    virtual void queryHoxToken1(const std::u16string& gameFolder, bool loginDialogAllowed,
                                const std::function<void(const QueryHoxToken1::Data&)>& callback) = 0;
    virtual void cancel() = 0;
};

class ISaveHoxToken2Target {
public:
    virtual ~ISaveHoxToken2Target() = default;
    virtual void saveHoxToken2(const std::u16string& gameFolder, const HoxToken2Data& data,
                               const std::function<void(HoxToken2Data::Status)>& callback) = 0;
};

class ILoadHoxToken2Target {
public:
    virtual ~ILoadHoxToken2Target() = default;
    virtual void loadHoxToken2(const std::u16string& gameFolder,
                               const std::function<void(const HoxToken2Data&)>& callback) = 0;
};

class IGetGameLanguageTarget {
public:
    virtual ~IGetGameLanguageTarget() = default;
    virtual void getGameLanguage(const std::u16string& gameFolder,
                                 const std::function<void(const GetGameLanguage::Data&)>& callback) = 0;
};

class IGetZUCLanguageTarget {
public:
    virtual ~IGetZUCLanguageTarget() = default;
    virtual void getZUCLanguage(const std::function<void(const GetZUCLanguage::Data&)>& callback) = 0;
};

class IGetAuthenticationOptionTarget {
public:
    virtual ~IGetAuthenticationOptionTarget() = default;
    virtual void getAuthenticationOption(const std::u16string& gameFolder, const std::string& optionKey,
                                         const std::function<void(const GetAuthenticationOption::Data&)>& callback) = 0;
};

class IGetAccountAttributeTarget {
public:
    virtual ~IGetAccountAttributeTarget() = default;
    virtual void getAccountAttribute(const std::u16string& gameFolder, const std::string& attributeKey,
                                     const std::function<void(const GetAccountAttribute::Data&)>& callback) = 0;
};

class ICheckLoginIsEnabledTarget {
public:
    virtual ~ICheckLoginIsEnabledTarget() = default;
    virtual void checkLoginIsEnabled(const std::u16string& gameFolder,
                                     const std::function<void(const CheckLoginIsEnabled::Data&)>& callback) = 0;
};

class ICompleteAccountTarget {
public:
    virtual ~ICompleteAccountTarget() = default;
    virtual void completeAccount(const std::u16string& gameFolder,
                                 const std::function<void(const CompleteAccount::Result&)>& callback) = 0;
};

class IHighlightRunningGameTarget {
public:
    virtual ~IHighlightRunningGameTarget() = default;
    virtual void highlightRunningGame(const std::u16string& gameFolder, uint32_t processId,
                                      std::function<void(HighlightRunningGame::Status)> callback) = 0;
};

class ISendStatEventTarget {
public:
    virtual ~ISendStatEventTarget() = default;
    virtual void sendStatEvent(const std::u16string& gameFolder, const StatEventData& data,
                               const std::function<void(StatEventData::Status)>& callback) = 0;
};

class IPurchaseItemTarget {
public:
    virtual ~IPurchaseItemTarget() = default;
    virtual void purchaseItem(const std::u16string& gameFolder, const std::u16string& storefrontId,
                              const std::u16string& itemId, int32_t amount, const std::u16string& language,
                              std::function<void(Detail::PurchaseStatus)> callback, uint64_t overlayClientId) = 0;
    virtual void cancel() = 0;
};

class IOpenStorefrontTarget {
public:
    virtual ~IOpenStorefrontTarget() = default;
    virtual void openStorefront(const std::u16string& gameFolder, const std::u16string& storefrontId,
                                const std::u16string& language, std::function<void(Detail::PurchaseStatus)> callback,
                                uint64_t overlayClientId) = 0;
    virtual void close() = 0;
};

class IUpdateGameTarget {
public:
    virtual ~IUpdateGameTarget() = default;
    virtual void updateGame(const std::u16string& installPath, const std::u16string& statusOutputPath,
                            const std::function<void(const UpdateGame::Status&)>& callback, bool isCommandLine) = 0;
};

class IVerifyIntegrityTarget {
public:
    virtual ~IVerifyIntegrityTarget() = default;
    virtual void verifyIntegrity(const std::u16string& gamePath,
                                 const std::function<void(const VerifyIntegrity::Status&)>& callback,
                                 bool isCommandLine) = 0;
};

class IOpenPremiumSpectateTarget {
public:
    virtual ~IOpenPremiumSpectateTarget() = default;
    virtual void openPremiumSpectate(uint64_t overlayClientId, std::u16string gameFolder, bool useOverlay,
                                     std::function<void(bool)> callback) = 0;
    virtual void close(uint64_t overlayClientId) = 0;
};

// One getter per command; an empty pointer: no target for that command. The
// defaults answer none, so a provider overrides what it serves.
class ITargetProvider {
public:
    virtual ~ITargetProvider() = default;
    virtual std::shared_ptr<IUpdateGameTarget> updateGameTarget() { return {}; }
    virtual std::shared_ptr<IVerifyIntegrityTarget> verifyIntegrityTarget() { return {}; }
    virtual std::shared_ptr<IHighlightRunningGameTarget> highlightRunningGameTarget() { return {}; }
    virtual std::shared_ptr<ICheckApiVersionTarget> checkApiVersionTarget() { return {}; }
    virtual std::shared_ptr<IGetLoginInfoTarget> getLoginInfoTarget() { return {}; }
    virtual std::shared_ptr<IQueryHoxToken1Target> queryHoxToken1Target() { return {}; }
    virtual std::shared_ptr<ISaveHoxToken2Target> saveHoxToken2Target() { return {}; }
    virtual std::shared_ptr<ILoadHoxToken2Target> loadHoxToken2Target() { return {}; }
    virtual std::shared_ptr<IGetHardwareIdTarget> getHardwareIdTarget() { return {}; }
    virtual std::shared_ptr<ICheckLoginIsEnabledTarget> checkLoginIsEnabledTarget() { return {}; }
    virtual std::shared_ptr<IGetAuthenticationOptionTarget> getAuthenticationOptionTarget() { return {}; }
    virtual std::shared_ptr<IGetAccountAttributeTarget> getAccountAttributeTarget() { return {}; }
    virtual std::shared_ptr<IGetZUCLanguageTarget> getZUCLanguageTarget() { return {}; }
    virtual std::shared_ptr<IGetGameLanguageTarget> getGameLanguageTarget() { return {}; }
    virtual std::shared_ptr<IVerifyLegalDocsAcceptedTarget> verifyLegalDocsAcceptedTarget() { return {}; }
    virtual std::shared_ptr<IVerifyLoginTarget> verifyLoginTarget() { return {}; }
    virtual std::shared_ptr<IVerifyGameImportedTarget> verifyGameImportedTarget() { return {}; }
    virtual std::shared_ptr<IGetGameInstallationStateTarget> getGameInstallationStateTarget() { return {}; }
    virtual std::shared_ptr<INotifyGameRestartTarget> notifyGameRestartTarget() { return {}; }
    virtual std::shared_ptr<ICompleteAccountTarget> completeAccountTarget() { return {}; }
    virtual std::shared_ptr<ISendStatEventTarget> sendStatEventTarget() { return {}; }
    virtual std::shared_ptr<IGetOverlayParamsTarget> getOverlayParamsTarget() { return {}; }
    virtual std::shared_ptr<IReportOverlayInitResultTarget> reportOverlayInitResultTarget() { return {}; }
    virtual std::shared_ptr<IPurchaseItemTarget> purchaseItemTarget() { return {}; }
    virtual std::shared_ptr<IOpenStorefrontTarget> openStorefrontTarget() { return {}; }
    virtual std::shared_ptr<IOpenPremiumSpectateTarget> openPremiumSpectateTarget() { return {}; }
};

} // namespace Ipc::Targets
