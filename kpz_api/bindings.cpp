// The flat exports over one process-global API object: results of the
// asynchronous operations land in cells the caller polls, and the library's
// own log sink collects the texts the inner layer reports.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "kpz_api/kpz_api.h"
#include "kpz_api/log_helper.h"

namespace {

IKPZApi* g_instance = nullptr;

class LogCallbck final : public IKPZLogCallback {
public:
    void onLog(const char16_t* text) override { m_ring.append(text); }
    void take(char16_t* buffer) { m_ring.take(buffer); }

private:
    ZUC::Utils::LogHelper m_ring;
};

LogCallbck& logSink()
{
    static LogCallbck sink;
    return sink;
}

// What the requests in flight write through (their callback objects and the
// store's contexts): each ends with its request's final result, and those of
// requests that never finish end when the global object is freed, after
// which nothing can call them.
std::mutex g_inFlightMutex;
std::map<const void*, std::shared_ptr<void>> g_inFlight;

template <class T>
T* startWriting(std::shared_ptr<T> writer)
{
    std::lock_guard lock(g_inFlightMutex);
    T* raw = writer.get();
    g_inFlight.emplace(raw, std::move(writer));
    return raw;
}

// Ends writer; it must not be used afterwards.
void finishWriting(const void* writer)
{
    std::shared_ptr<void> ending;
    {
        std::lock_guard lock(g_inFlightMutex);
        if (auto found = g_inFlight.find(writer); found != g_inFlight.end()) {
            ending = std::move(found->second);
            g_inFlight.erase(found);
        }
    }
}

struct TokenCell {
    std::mutex mutex;
    int32_t status = 0;
    KPZAuthToken token{};
    KPZResult code = 0;
};

using ResultCell = std::atomic<KPZResult>;

// The cells are shared with the writers of the requests still in flight: a
// cancelled request may report after a newer one has started, and its writer
// then fills a cell nobody polls any more instead of freed memory.
std::shared_ptr<TokenCell> g_tokenCell;
std::shared_ptr<ResultCell> g_spectateCell;
std::shared_ptr<ResultCell> g_purchaseCell;
std::shared_ptr<ResultCell> g_storefrontCell;

// Writes one token request's notices into its cell; ends after the final one.
class AuthTokenCallback final : public IKPZAuthTokenCallback {
public:
    explicit AuthTokenCallback(std::shared_ptr<TokenCell> cell) : m_cell(std::move(cell)) {}
    void onAuthToken(int32_t status, const KPZAuthToken* token, KPZResult code) override
    {
        {
            std::lock_guard lock(m_cell->mutex);
            m_cell->status = status;
            m_cell->token = token ? *token : KPZAuthToken{};
            m_cell->code = code;
        }
        if (status != 1) {
            finishWriting(this);
        }
    }

private:
    std::shared_ptr<TokenCell> m_cell;
};

class PremiumSpectateCallback final : public IKPZPremiumSpectateCallback {
public:
    explicit PremiumSpectateCallback(std::shared_ptr<ResultCell> cell) : m_cell(std::move(cell)) {}
    void onClosed(KPZResult result) override
    {
        m_cell->store(result);
        finishWriting(this);
    }

private:
    std::shared_ptr<ResultCell> m_cell;
};

// The store's result function: the context is the request's own cell.
void setCell(void* context, KPZResult result)
{
    static_cast<ResultCell*>(context)->store(result);
    finishWriting(context);
}

template <class Call>
KPZResult withApi(Call call)
{
    return g_instance ? call(*g_instance) : KPZ_E_CRITICAL;
}

// Runs call on a part of the global object, got through its getter.
template <class Part, class Call>
KPZResult withPart(KPZResult (IKPZApi::*getter)(Part**), Call call)
{
    return withApi([&](IKPZApi& api) {
        Part* part = nullptr;
        const KPZResult got = (api.*getter)(&part);
        if (got < 0) {
            return got;
        }
        return part ? call(*part) : KPZ_E_CRITICAL;
    });
}

template <class Call>
KPZResult withGameClient(Call call)
{
    return withPart(&IKPZApi::GetGameClient, call);
}

template <class Call>
KPZResult withLoginSession(Call call)
{
    return withPart(&IKPZApi::GetKPZLoginSession, call);
}

template <class Call>
KPZResult withStore(Call call)
{
    return withPart(&IKPZApi::GetInGameStore, call);
}

KPZResult createGlobal(uint64_t version, const KPZApiInitParams* given)
{
    if (g_instance) {
        return KPZ_E_CRITICAL;
    }
    KPZApiInitParams params{};
    if (given) {
        params.reserved = given->reserved;
        params.logCallback = &logSink();
    }
    IKPZApi* api = nullptr;
    const KPZResult result = KPZApiCreateInstanceEx(version, &params, &api);
    if (result >= 0) {
        g_instance = api;
    }
    return result;
}

// Starts a store request with a fresh cell, which replaces cell once started.
template <class Start>
KPZResult startWithCell(std::shared_ptr<ResultCell>& cell, Start start)
{
    return withStore([&](IKPZInGameStore& store) {
        auto fresh = std::make_shared<ResultCell>(KPZ_E_ASYNC_PENDING);
        void* context = startWriting(fresh);
        const KPZResult result = start(store, context);
        if (result < 0) {
            finishWriting(context);
            return result;
        }
        cell = std::move(fresh);
        return result;
    });
}

KPZResult readCell(const std::shared_ptr<ResultCell>& cell, KPZResult* out)
{
    if (!out) {
        return KPZ_E_INVALID_ARG;
    }
    if (!cell) {
        return KPZ_E_CRITICAL;
    }
    *out = cell->load();
    return KPZ_S_OK;
}

} // namespace

#define KPZ_BINDING extern "C" KPZ_API_EXPORT KPZResult

KPZ_BINDING binding_KPZApiCreateGlobalInstance(uint64_t version)
{
    const KPZApiInitParams none{};
    return createGlobal(version, &none);
}

KPZ_BINDING binding_KPZApiCreateGlobalInstanceEx(uint64_t version, const KPZApiInitParams* params)
{
    return createGlobal(version, params);
}

KPZ_BINDING binding_KPZApiFreeGlobalInstance()
{
    if (!g_instance) {
        return KPZ_E_CRITICAL;
    }
    IKPZApi* api = g_instance;
    g_instance = nullptr;
    const KPZResult result = api->Release();
    std::map<const void*, std::shared_ptr<void>> unfinished;
    {
        std::lock_guard lock(g_inFlightMutex);
        unfinished.swap(g_inFlight);
    }
    return result;
}

KPZ_BINDING binding_KPZApiTakeLog(char16_t* buffer10240)
{
    if (!buffer10240) {
        return KPZ_E_INVALID_ARG;
    }
    logSink().take(buffer10240);
    return KPZ_S_OK;
}

KPZ_BINDING binding_KPZApiPrepare(const KPZPrepareRequest* request)
{
    return withApi([&](IKPZApi& api) { return api.Prepare(request); });
}

KPZ_BINDING binding_KPZApiIsKPZInstalled(int32_t* installed)
{
    return withApi([&](IKPZApi& api) { return api.IsKPZInstalled(installed); });
}

KPZ_BINDING binding_KPZApiIsAnotherGameRunning(int32_t* running)
{
    return withApi([&](IKPZApi& api) { return api.IsAnotherGameRunning(running); });
}

KPZ_BINDING binding_KPZApiIsLoginEnabled(int32_t* enabled)
{
    return withApi([&](IKPZApi& api) { return api.IsLoginEnabled(enabled); });
}

KPZ_BINDING binding_KPZApiNotifyClientRestart()
{
    return withApi([&](IKPZApi& api) { return api.NotifyClientRestart(); });
}

KPZ_BINDING binding_KPZApiGetPublication(int32_t* publication)
{
    return withApi([&](IKPZApi& api) { return api.GetPublication(publication); });
}

KPZ_BINDING binding_KPZApiHighlightAnotherInstance()
{
    return withApi([&](IKPZApi& api) { return api.HighlightAnotherInstance(); });
}

KPZ_BINDING binding_KPZApiGetHardwareId(char16_t* hardwareId256)
{
    return withApi([&](IKPZApi& api) { return api.GetHardwareId(hardwareId256); });
}

KPZ_BINDING binding_KPZApiGetKPZLanguage(char16_t* language8)
{
    return withApi([&](IKPZApi& api) { return api.GetKPZLanguage(language8); });
}

KPZ_BINDING binding_KPZApiSendStatEvent(const char16_t* name128, const char16_t* body8192)
{
    return withApi([&](IKPZApi& api) { return api.SendStatEvent(name128, body8192); });
}

KPZ_BINDING binding_KPZApiOpenGame()
{
    return withGameClient([&](IKPZGameClient& client) { return client.OpenGame(); });
}

KPZ_BINDING binding_KPZApiUpdateGame()
{
    return withGameClient([&](IKPZGameClient& client) { return client.UpdateGame(); });
}

KPZ_BINDING binding_KPZApiRepairGame()
{
    return withGameClient([&](IKPZGameClient& client) { return client.RepairGame(); });
}

KPZ_BINDING binding_KPZApiGetGameLanguage(char16_t* language8)
{
    return withGameClient([&](IKPZGameClient& client) { return client.GetLanguage(language8); });
}

KPZ_BINDING binding_KPZApiGetInstalledDlc(char16_t (*entries)[128], uint32_t capacity, uint32_t* count)
{
    return withGameClient([&](IKPZGameClient& client) { return client.GetInstalledDlc(entries, capacity, count); });
}

KPZ_BINDING binding_KPZApiGetSelectedDlc(char16_t (*entries)[128], uint32_t capacity, uint32_t* count)
{
    return withGameClient([&](IKPZGameClient& client) { return client.GetSelectedDlc(entries, capacity, count); });
}

KPZ_BINDING binding_KPZApiGetInstalledAppType(char16_t* appType32)
{
    return withGameClient([&](IKPZGameClient& client) { return client.GetInstalledAppType(appType32); });
}

KPZ_BINDING binding_KPZApiGetSelectedClientType(char16_t* clientType32)
{
    return withGameClient([&](IKPZGameClient& client) { return client.GetSelectedClientType(clientType32); });
}

KPZ_BINDING binding_KPZApiGetInstalledParts(char16_t (*entries)[32], uint32_t capacity, uint32_t* count)
{
    return withGameClient([&](IKPZGameClient& client) { return client.GetInstalledParts(entries, capacity, count); });
}

KPZ_BINDING binding_KPZApiGetLoginInfo(KPZLoginInfo* info)
{
    return withLoginSession([&](IKPZLoginSession& session) { return session.GetLoginInfo(info); });
}

KPZ_BINDING binding_KPZApiGenerateAuthToken(KPZAuthToken* token)
{
    return withLoginSession([&](IKPZLoginSession& session) { return session.GenerateAuthToken(token); });
}

KPZ_BINDING binding_KPZApiCancelAuthTokenAsync()
{
    return withLoginSession([&](IKPZLoginSession& session) { return session.CancelAuthTokenAsync(); });
}

KPZ_BINDING binding_KPZApiStoreRememberMeToken(const KPZAuthToken* token, const char16_t* description1024)
{
    return withLoginSession(
        [&](IKPZLoginSession& session) { return session.StoreRememberMeToken(token, description1024); });
}

KPZ_BINDING binding_KPZApiGetRememberMeToken(KPZAuthToken* token, char16_t* description1024)
{
    return withLoginSession(
        [&](IKPZLoginSession& session) { return session.GetRememberMeToken(token, description1024); });
}

KPZ_BINDING binding_KPZApiGetAuthOption(const char* key, char16_t* value1024)
{
    return withLoginSession([&](IKPZLoginSession& session) { return session.GetAuthOption(key, value1024); });
}

KPZ_BINDING binding_KPZApiRequestCompleteAccount()
{
    return withLoginSession([&](IKPZLoginSession& session) { return session.RequestCompleteAccount(); });
}

KPZ_BINDING binding_KPZApiGetAccountAttribute(const char* key, char16_t* value1024)
{
    return withLoginSession([&](IKPZLoginSession& session) { return session.GetAccountAttribute(key, value1024); });
}

KPZ_BINDING binding_KPZApiPremiumSpectateClose()
{
    return withPart(&IKPZApi::GetPremiumSpectate, [&](IKPZPremiumSpectate& spectate) { return spectate.Close(); });
}

KPZ_BINDING binding_KPZApiCancelProductPurchase()
{
    return withStore([&](IKPZInGameStore& store) { return store.CancelProductPurchase(); });
}

KPZ_BINDING binding_KPZApiCloseStorefront()
{
    return withStore([&](IKPZInGameStore& store) { return store.CloseStorefront(); });
}

KPZ_BINDING binding_KPZApiGenerateAuthTokenAsync()
{
    return withLoginSession([&](IKPZLoginSession& session) {
        auto cell = std::make_shared<TokenCell>();
        auto* writer = startWriting(std::make_shared<AuthTokenCallback>(cell));
        // The cell becomes current before the start: the start's own notice
        // (status 1) is then already visible to a poller.
        std::shared_ptr<TokenCell> previous = std::exchange(g_tokenCell, cell);
        const KPZResult result = session.GenerateAuthTokenAsync(writer);
        if (result < 0) {
            finishWriting(writer);
            g_tokenCell = std::move(previous);
        }
        return result;
    });
}

KPZ_BINDING binding_KPZApiGetGenerateAuthTokenStatus(int32_t* status, KPZAuthToken* token, KPZResult* code)
{
    const std::shared_ptr<TokenCell> cell = g_tokenCell;
    if (!cell) {
        return KPZ_E_CRITICAL;
    }
    std::lock_guard lock(cell->mutex);
    if (status) {
        *status = cell->status;
    }
    if (token) {
        *token = cell->token;
    }
    if (code) {
        *code = cell->code;
    }
    return KPZ_S_OK;
}

KPZ_BINDING binding_KPZApiPremiumSpectateOpen()
{
    return withPart(&IKPZApi::GetPremiumSpectate, [&](IKPZPremiumSpectate& spectate) {
        auto cell = std::make_shared<ResultCell>(KPZ_E_ASYNC_PENDING);
        auto* writer = startWriting(std::make_shared<PremiumSpectateCallback>(cell));
        const KPZResult result = spectate.Open(writer);
        if (result < 0) {
            finishWriting(writer);
            return result;
        }
        g_spectateCell = std::move(cell);
        return result;
    });
}

KPZ_BINDING binding_KPZApiPremiumSpectateGetCloseResult(KPZResult* result)
{
    return readCell(g_spectateCell, result);
}

KPZ_BINDING binding_KPZApiPurchaseProductAsync(const char16_t* storefrontId, const char16_t* itemId,
                                               const char16_t* language)
{
    return startWithCell(g_purchaseCell, [&](IKPZInGameStore& store, void* context) {
        return store.PurchaseProductAsync(storefrontId, itemId, language, &setCell, context);
    });
}

KPZ_BINDING binding_KPZApiGetProductPurchaseStatus(KPZResult* result)
{
    return readCell(g_purchaseCell, result);
}

KPZ_BINDING binding_KPZApiOpenStorefront(const char16_t* storefrontId, const char16_t* language)
{
    return startWithCell(g_storefrontCell, [&](IKPZInGameStore& store, void* context) {
        return store.OpenStorefront(storefrontId, language, &setCell, context);
    });
}

KPZ_BINDING binding_KPZApiGetStorefrontPurchaseStatus(KPZResult* result)
{
    return readCell(g_storefrontCell, result);
}
