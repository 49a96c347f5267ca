#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "kpz_api/inner_api.h"
#include "kpz_api/kpz_api.h"

// The public objects: thin adapters that copy records between the caller's
// memory and the inner layer and wrap the caller's callbacks.
namespace KPZ {

class LogCallback final : public ILogCallback {
public:
    explicit LogCallback(IKPZLogCallback* callback) : m_callback(callback) {}
    void onLog(const char16_t* text) override { m_callback->onLog(text); }

private:
    IKPZLogCallback* m_callback;
};

class GameClient final : public IKPZGameClient {
public:
    explicit GameClient(IGameClient* inner) : m_inner(inner) {}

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
    IGameClient* m_inner;
};

// Wrap a caller's callback until its final call; the adapter that made one
// owns it while it is pending.
class ZucAuthTokenCallback final : public IAuthTokenCallback {
public:
    ZucAuthTokenCallback(IKPZAuthTokenCallback* callback, std::function<void(ZucAuthTokenCallback*)> remove)
        : m_callback(callback), m_remove(std::move(remove))
    {
    }
    void onAuthToken(int32_t status, const KPZAuthToken* token, KPZResult result) override;

private:
    IKPZAuthTokenCallback* m_callback;
    std::function<void(ZucAuthTokenCallback*)> m_remove;
};

class PremiumSpectateCallback final : public IPremiumSpectateCallback {
public:
    PremiumSpectateCallback(IKPZPremiumSpectateCallback* callback, std::function<void(PremiumSpectateCallback*)> remove)
        : m_callback(callback), m_remove(std::move(remove))
    {
    }
    void onClosed(KPZResult result) override;

private:
    IKPZPremiumSpectateCallback* m_callback;
    std::function<void(PremiumSpectateCallback*)> m_remove;
};

class LoginSession final : public IKPZLoginSession {
public:
    explicit LoginSession(ILoginSession* inner) : m_inner(inner) {}

    KPZResult GetLoginInfo(KPZLoginInfo* info) override;
    KPZResult GenerateAuthToken(KPZAuthToken* token) override;
    KPZResult GenerateAuthTokenAsync(IKPZAuthTokenCallback* callback) override;
    KPZResult CancelAuthTokenAsync() override;
    KPZResult StoreRememberMeToken(const KPZAuthToken* token, const char16_t* description1024) override;
    KPZResult GetRememberMeToken(KPZAuthToken* token, char16_t* description1024) override;
    KPZResult GetAuthOption(const char* key, char16_t* value1024) override;
    KPZResult RequestCompleteAccount() override;
    KPZResult GetAccountAttribute(const char* key, char16_t* value1024) override;

private:
    ILoginSession* m_inner;
    std::recursive_mutex m_mutex;
    std::vector<std::unique_ptr<ZucAuthTokenCallback>> m_pending;
};

class InGameStore final : public IKPZInGameStore {
public:
    explicit InGameStore(IInGameStore* inner) : m_inner(inner) {}

    KPZResult PurchaseProductAsync(const char16_t* storefrontId, const char16_t* itemId, const char16_t* language,
                                   KPZResultCallback callback, void* context) override;
    KPZResult CancelProductPurchase() override;
    KPZResult OpenStorefront(const char16_t* storefrontId, const char16_t* language, KPZResultCallback callback,
                             void* context) override;
    KPZResult CloseStorefront() override;

private:
    IInGameStore* m_inner;
};

class PremiumSpectate final : public IKPZPremiumSpectate {
public:
    explicit PremiumSpectate(IPremiumSpectate* inner) : m_inner(inner) {}

    KPZResult Open(IKPZPremiumSpectateCallback* callback) override;
    KPZResult Close() override;

private:
    IPremiumSpectate* m_inner;
    std::recursive_mutex m_mutex;
    std::vector<std::unique_ptr<PremiumSpectateCallback>> m_pending;
};

// The API object a caller creates; Release destroys it.
class KPZApi final : public IKPZApi {
public:
    explicit KPZApi(const std::u16string& gameFolder);

    // Hands the caller's log sink (may be null) to the inner layer and
    // announces the API version.
    KPZResult init(const KPZApiInitParams& params);

    KPZResult Release() override;
    KPZResult Prepare(const KPZPrepareRequest* request) override;
    KPZResult GetGameClient(IKPZGameClient** out) override;
    KPZResult GetKPZLoginSession(IKPZLoginSession** out) override;
    KPZResult IsAnotherGameRunning(int32_t* running) override;
    KPZResult HighlightAnotherInstance() override;
    KPZResult IsKPZInstalled(int32_t* installed) override;
    KPZResult GetHardwareId(char16_t* hardwareId256) override;
    KPZResult GetKPZLanguage(char16_t* language8) override;
    KPZResult IsLoginEnabled(int32_t* enabled) override;
    KPZResult NotifyClientRestart() override;
    KPZResult GetPublication(int32_t* publication) override;
    KPZResult SendStatEvent(const char16_t* name128, const char16_t* body8192) override;
    KPZResult GetPremiumSpectate(IKPZPremiumSpectate** out) override;
    KPZResult GetInGameStore(IKPZInGameStore** out) override;

    const std::u16string& gameFolder() const { return m_inner->impl().gameFolder(); }

private:
    ~KPZApi();

    ZUC::ZUCApi* m_inner;
    std::unique_ptr<GameClient> m_gameClient;
    std::unique_ptr<LoginSession> m_loginSession;
    std::unique_ptr<InGameStore> m_inGameStore;
    std::unique_ptr<PremiumSpectate> m_premiumSpectate;
    std::unique_ptr<LogCallback> m_logCallback;
};

} // namespace KPZ
