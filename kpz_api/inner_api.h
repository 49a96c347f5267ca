#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "kpz_api/inner_callbacks.h"
#include "kpz_api/kpz_api.h"

namespace Ipc {
class Command;
class CommandProcessor;
} // namespace Ipc

// The inner API: the public adapters forward every call to it one to one.
class IGameClient {
public:
    virtual KPZResult OpenGame() = 0;
    virtual KPZResult UpdateGame() = 0;
    virtual KPZResult RepairGame() = 0;
    virtual KPZResult GetLanguage(char16_t* language8) = 0;
    virtual KPZResult GetInstalledDlc(char16_t (*entries)[128], uint32_t capacity, uint32_t* count) = 0;
    virtual KPZResult GetSelectedDlc(char16_t (*entries)[128], uint32_t capacity, uint32_t* count) = 0;
    virtual KPZResult GetInstalledAppType(char16_t* appType32) = 0;
    virtual KPZResult GetSelectedClientType(char16_t* clientType32) = 0;
    virtual KPZResult GetInstalledParts(char16_t (*entries)[32], uint32_t capacity, uint32_t* count) = 0;

protected:
    ~IGameClient() = default;
};

class ILoginSession {
public:
    virtual KPZResult GetLoginInfo(KPZLoginInfo* info) = 0;
    virtual KPZResult GenerateAuthToken(KPZAuthToken* token) = 0;
    virtual KPZResult GenerateAuthTokenAsync(IAuthTokenCallback* callback) = 0;
    virtual KPZResult CancelAuthTokenAsync() = 0;
    virtual KPZResult StoreRememberMeToken(const KPZAuthToken* token, const char16_t* description1024) = 0;
    virtual KPZResult GetRememberMeToken(KPZAuthToken* token, char16_t* description1024) = 0;
    virtual KPZResult GetAuthOption(const char* key, char16_t* value1024) = 0;
    virtual KPZResult RequestCompleteAccount() = 0;
    virtual KPZResult GetAccountAttribute(const char* key, char16_t* value1024) = 0;

protected:
    ~ILoginSession() = default;
};

class IInGameStore {
public:
    virtual KPZResult PurchaseProductAsync(const char16_t* storefrontId, const char16_t* itemId,
                                           const char16_t* language, KPZResultCallback callback, void* context) = 0;
    virtual KPZResult CancelProductPurchase() = 0;
    virtual KPZResult OpenStorefront(const char16_t* storefrontId, const char16_t* language, KPZResultCallback callback,
                                     void* context) = 0;
    virtual KPZResult CloseStorefront() = 0;

protected:
    ~IInGameStore() = default;
};

class IPremiumSpectate {
public:
    virtual KPZResult Open(IPremiumSpectateCallback* callback) = 0;
    virtual KPZResult Close() = 0;

protected:
    ~IPremiumSpectate() = default;
};

class IZUCApi {
public:
    virtual KPZResult Release() = 0;
    virtual KPZResult Prepare(const KPZPrepareRequest* request) = 0;
    virtual KPZResult GetGameClient(IGameClient** out) = 0;
    virtual KPZResult GetZUCLoginSession(ILoginSession** out) = 0;
    virtual KPZResult IsAnotherGameRunning(int32_t* running) = 0;
    virtual KPZResult HighlightAnotherInstance() = 0;
    virtual KPZResult IsZUCInstalled(int32_t* installed) = 0;
    virtual KPZResult GetHardwareId(char16_t* hardwareId256) = 0;
    virtual KPZResult GetZUCLanguage(char16_t* language8) = 0;
    virtual KPZResult IsLoginEnabled(int32_t* enabled) = 0;
    virtual KPZResult NotifyClientRestart() = 0;
    virtual KPZResult GetPublication(int32_t* publication) = 0;
    virtual KPZResult SendStatEvent(const char16_t* name128, const char16_t* body8192) = 0;
    virtual KPZResult GetPremiumSpectate(IPremiumSpectate** out) = 0;
    virtual KPZResult GetInGameStore(IInGameStore** out) = 0;

protected:
    ~IZUCApi() = default;
};

namespace ZUC {

class AccessibilityController;
class OverlayClient;

// Arms the command's cancellation flag: KPZ_S_OK, or the flag's failure as
// an HRESULT.
KPZResult prepareCancellation(Ipc::Command& command);

struct ZUCApiInitParams {
    int32_t reserved = 0;
    ILogCallback* logCallback = nullptr; // not owned
};

// The state the inner API, its parts, the controller and calls in progress
// share; it ends with its last reference.
class ZUCApiImpl : public std::enable_shared_from_this<ZUCApiImpl> {
public:
    struct PendingCommandsData {
        std::mutex mutex;
        std::u16string authTokenCommandId; // empty: no token request in flight
    };

    explicit ZUCApiImpl(const std::u16string& gameFolder);
    ~ZUCApiImpl();

    // Makes the controller and announces the API version; a game center that
    // accepts it gets the overlay client. Always KPZ_S_OK.
    KPZResult init(const ZUCApiInitParams& params);

    // The requirement gate; KPZ_E_NOT_INITIALIZED before init.
    KPZResult gate(uint32_t required, uint32_t trusted) const;

    const std::u16string& launcherPath() const { return m_launcherPath; }
    const std::u16string& gameFolder() const { return m_gameFolder; }
    Ipc::CommandProcessor& commandProcessor() const { return *m_commandProcessor; }
    const std::shared_ptr<PendingCommandsData>& pendingCommands() const { return m_pendingCommands; }
    AccessibilityController* accessibilityController() const { return m_accessibilityController.get(); }
    const std::shared_ptr<OverlayClient>& overlayClient() const { return m_overlayClient; }

private:
    std::u16string m_launcherPath;
    std::u16string m_gameFolder;
    std::shared_ptr<Ipc::CommandProcessor> m_commandProcessor;
    std::shared_ptr<PendingCommandsData> m_pendingCommands;
    std::shared_ptr<AccessibilityController> m_accessibilityController;
    std::shared_ptr<OverlayClient> m_overlayClient;
};

class GameClient final : public IGameClient {
public:
    explicit GameClient(std::shared_ptr<ZUCApiImpl> impl) : m_impl(std::move(impl)) {}

    KPZResult OpenGame() override;
    KPZResult UpdateGame() override;
    KPZResult RepairGame() override;
    KPZResult GetLanguage(char16_t* language8) override;
    KPZResult GetInstalledDlc(char16_t (*entries)[128], uint32_t capacity, uint32_t* count) override;
    KPZResult GetSelectedDlc(char16_t (*entries)[128], uint32_t capacity, uint32_t* count) override;
    KPZResult GetInstalledAppType(char16_t* appType32) override;
    KPZResult GetSelectedClientType(char16_t* clientType32) override;
    KPZResult GetInstalledParts(char16_t (*entries)[32], uint32_t capacity, uint32_t* count) override;

private:
    std::shared_ptr<ZUCApiImpl> m_impl;
};

class LoginSession final : public ILoginSession {
public:
    explicit LoginSession(std::shared_ptr<ZUCApiImpl> impl) : m_impl(std::move(impl)) {}

    KPZResult GetLoginInfo(KPZLoginInfo* info) override;
    KPZResult GenerateAuthToken(KPZAuthToken* token) override;
    KPZResult GenerateAuthTokenAsync(IAuthTokenCallback* callback) override;
    KPZResult CancelAuthTokenAsync() override;
    KPZResult StoreRememberMeToken(const KPZAuthToken* token, const char16_t* description1024) override;
    KPZResult GetRememberMeToken(KPZAuthToken* token, char16_t* description1024) override;
    KPZResult GetAuthOption(const char* key, char16_t* value1024) override;
    KPZResult RequestCompleteAccount() override;
    KPZResult GetAccountAttribute(const char* key, char16_t* value1024) override;

private:
    std::shared_ptr<ZUCApiImpl> m_impl;
};

// The store and the spectate window keep their pending identifiers in state
// shared with the completions, so a completion that runs after Release
// touches nothing destroyed.
class InGameStore final : public IInGameStore {
public:
    explicit InGameStore(std::shared_ptr<ZUCApiImpl> impl);

    KPZResult PurchaseProductAsync(const char16_t* storefrontId, const char16_t* itemId, const char16_t* language,
                                   KPZResultCallback callback, void* context) override;
    KPZResult CancelProductPurchase() override;
    KPZResult OpenStorefront(const char16_t* storefrontId, const char16_t* language, KPZResultCallback callback,
                             void* context) override;
    KPZResult CloseStorefront() override;

    struct Pending {
        std::recursive_mutex mutex;
        std::u16string purchaseId;
        std::u16string storefrontId;
    };

private:
    std::shared_ptr<ZUCApiImpl> m_impl;
    std::shared_ptr<Pending> m_pending;
};

class PremiumSpectate final : public IPremiumSpectate {
public:
    explicit PremiumSpectate(std::shared_ptr<ZUCApiImpl> impl);

    KPZResult Open(IPremiumSpectateCallback* callback) override;
    KPZResult Close() override;

    struct Pending {
        std::recursive_mutex mutex;
        std::u16string spectateId;
    };

private:
    std::shared_ptr<ZUCApiImpl> m_impl;
    std::shared_ptr<Pending> m_pending;
};

// The inner API object; Release destroys it.
class ZUCApi final : public IZUCApi {
public:
    explicit ZUCApi(const std::u16string& gameFolder);

    ZUCApiImpl& impl() { return *m_impl; }

    KPZResult Release() override;
    KPZResult Prepare(const KPZPrepareRequest* request) override;
    KPZResult GetGameClient(IGameClient** out) override;
    KPZResult GetZUCLoginSession(ILoginSession** out) override;
    KPZResult IsAnotherGameRunning(int32_t* running) override;
    KPZResult HighlightAnotherInstance() override;
    KPZResult IsZUCInstalled(int32_t* installed) override;
    KPZResult GetHardwareId(char16_t* hardwareId256) override;
    KPZResult GetZUCLanguage(char16_t* language8) override;
    KPZResult IsLoginEnabled(int32_t* enabled) override;
    KPZResult NotifyClientRestart() override;
    KPZResult GetPublication(int32_t* publication) override;
    KPZResult SendStatEvent(const char16_t* name128, const char16_t* body8192) override;
    KPZResult GetPremiumSpectate(IPremiumSpectate** out) override;
    KPZResult GetInGameStore(IInGameStore** out) override;

private:
    ~ZUCApi();
    // Gives a part object once Prepare has made the state word.
    template <class Part, class Interface>
    KPZResult handOut(Part& part, Interface** out);

    std::shared_ptr<ZUCApiImpl> m_impl;
    std::unique_ptr<LoginSession> m_loginSession;
    std::unique_ptr<GameClient> m_gameClient;
    std::unique_ptr<PremiumSpectate> m_premiumSpectate;
    std::unique_ptr<InGameStore> m_inGameStore;
};

} // namespace ZUC
