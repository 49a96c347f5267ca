#include "kpz_api/public_api.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "kpz_api/discovery.h"
#include "system/assertion.h"

namespace KPZ {

namespace {

// Out records: the inner operation writes a zero-filled copy, which then goes
// whole to the caller, whatever the result.
template <class Record, class Call>
KPZResult outRecord(Record* caller, Call call)
{
    Record local{};
    const KPZResult result = call(caller ? &local : nullptr);
    if (caller) {
        std::memcpy(caller, &local, sizeof local);
    }
    return result;
}

template <size_t N, class Call>
KPZResult outText(char16_t* caller, Call call)
{
    char16_t local[N] = {};
    const KPZResult result = call(caller ? local : nullptr);
    if (caller) {
        std::memcpy(caller, local, sizeof local);
    }
    return result;
}

// In texts: a zero-filled copy of the caller's array. The copy stops after a
// NUL, so a caller's short text is never read beyond its end; an array
// without a NUL is copied whole, and the inner layer refuses it.
template <size_t N>
struct InText {
    explicit InText(const char16_t* caller) : given(caller != nullptr)
    {
        if (caller) {
            for (size_t i = 0; i < N && (local[i] = caller[i]) != u'\0'; ++i) {
            }
        }
    }
    const char16_t* get() const { return given ? local : nullptr; }
    bool given;
    char16_t local[N] = {};
};

template <size_t S, class Call>
KPZResult listGetter(char16_t (*caller)[S], uint32_t capacity, uint32_t* count, Call call)
{
    std::vector<std::array<char16_t, S>> temporary;
    if (caller) {
        temporary.resize(std::max<uint32_t>(capacity, 1));
    }
    const KPZResult result =
        call(caller ? reinterpret_cast<char16_t(*)[S]>(temporary.data()) : nullptr, capacity, count);
    if (result >= 0 && count && caller) {
        std::memcpy(caller, temporary.data(), std::min<size_t>(*count, temporary.size()) * sizeof(char16_t) * S);
    }
    return result;
}

// Removes and deletes every entry of list that is callback.
template <class T>
void removePending(std::recursive_mutex& mutex, std::vector<std::unique_ptr<T>>& list, T* callback)
{
    std::lock_guard lock(mutex);
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& entry) { return entry.get() == callback; }),
               list.end());
}

} // namespace

// --- game client ------------------------------------------------------------

KPZResult GameClient::OpenGame()
{
    return m_inner->OpenGame();
}

KPZResult GameClient::UpdateGame()
{
    return m_inner->UpdateGame();
}

KPZResult GameClient::RepairGame()
{
    return m_inner->RepairGame();
}

KPZResult GameClient::GetLanguage(char16_t* language8)
{
    return outText<8>(language8, [&](char16_t* local) { return m_inner->GetLanguage(local); });
}

KPZResult GameClient::GetInstalledDlc(char16_t (*entries)[128], uint32_t capacity, uint32_t* count)
{
    return listGetter(entries, capacity, count,
                      [&](auto* local, uint32_t c, uint32_t* n) { return m_inner->GetInstalledDlc(local, c, n); });
}

KPZResult GameClient::GetSelectedDlc(char16_t (*entries)[128], uint32_t capacity, uint32_t* count)
{
    return listGetter(entries, capacity, count,
                      [&](auto* local, uint32_t c, uint32_t* n) { return m_inner->GetSelectedDlc(local, c, n); });
}

KPZResult GameClient::GetInstalledAppType(char16_t* appType32)
{
    return outText<32>(appType32, [&](char16_t* local) { return m_inner->GetInstalledAppType(local); });
}

KPZResult GameClient::GetSelectedClientType(char16_t* clientType32)
{
    return outText<32>(clientType32, [&](char16_t* local) { return m_inner->GetSelectedClientType(local); });
}

KPZResult GameClient::GetInstalledParts(char16_t (*entries)[32], uint32_t capacity, uint32_t* count)
{
    return listGetter(entries, capacity, count,
                      [&](auto* local, uint32_t c, uint32_t* n) { return m_inner->GetInstalledParts(local, c, n); });
}

// --- callbacks --------------------------------------------------------------

void ZucAuthTokenCallback::onAuthToken(int32_t status, const KPZAuthToken* token, KPZResult result)
{
    KPZAuthToken local{};
    if (token) {
        local = *token;
    }
    m_callback->onAuthToken(status, token ? &local : nullptr, result);
    if (status != 1) { // the final call; the wrapper ends here
        m_remove(this);
    }
}

void PremiumSpectateCallback::onClosed(KPZResult result)
{
    m_callback->onClosed(result);
    m_remove(this);
}

// --- login session ----------------------------------------------------------

KPZResult LoginSession::GetLoginInfo(KPZLoginInfo* info)
{
    return outRecord(info, [&](KPZLoginInfo* local) { return m_inner->GetLoginInfo(local); });
}

KPZResult LoginSession::GenerateAuthToken(KPZAuthToken* token)
{
    return outRecord(token, [&](KPZAuthToken* local) { return m_inner->GenerateAuthToken(local); });
}

KPZResult LoginSession::GenerateAuthTokenAsync(IKPZAuthTokenCallback* callback)
{
    if (!callback) {
        return m_inner->GenerateAuthTokenAsync(nullptr);
    }
    auto wrapper = std::make_unique<ZucAuthTokenCallback>(
        callback, [this](ZucAuthTokenCallback* done) { removePending(m_mutex, m_pending, done); });
    std::lock_guard lock(m_mutex);
    const KPZResult result = m_inner->GenerateAuthTokenAsync(wrapper.get());
    if (result >= 0) {
        m_pending.push_back(std::move(wrapper));
    }
    return result;
}

KPZResult LoginSession::CancelAuthTokenAsync()
{
    return m_inner->CancelAuthTokenAsync();
}

KPZResult LoginSession::StoreRememberMeToken(const KPZAuthToken* token, const char16_t* description1024)
{
    KPZAuthToken local{};
    if (token) {
        local = *token;
    }
    const InText<1024> description(description1024);
    return m_inner->StoreRememberMeToken(token ? &local : nullptr, description.get());
}

KPZResult LoginSession::GetRememberMeToken(KPZAuthToken* token, char16_t* description1024)
{
    return outRecord(token, [&](KPZAuthToken* localToken) {
        return outText<1024>(description1024,
                             [&](char16_t* localText) { return m_inner->GetRememberMeToken(localToken, localText); });
    });
}

KPZResult LoginSession::GetAuthOption(const char* key, char16_t* value1024)
{
    return outText<1024>(value1024, [&](char16_t* local) { return m_inner->GetAuthOption(key, local); });
}

KPZResult LoginSession::RequestCompleteAccount()
{
    return m_inner->RequestCompleteAccount();
}

KPZResult LoginSession::GetAccountAttribute(const char* key, char16_t* value1024)
{
    return outText<1024>(value1024, [&](char16_t* local) { return m_inner->GetAccountAttribute(key, local); });
}

// --- store and spectate -----------------------------------------------------

KPZResult InGameStore::PurchaseProductAsync(const char16_t* storefrontId, const char16_t* itemId,
                                            const char16_t* language, KPZResultCallback callback, void* context)
{
    return m_inner->PurchaseProductAsync(storefrontId, itemId, language, callback, context);
}

KPZResult InGameStore::CancelProductPurchase()
{
    return m_inner->CancelProductPurchase();
}

KPZResult InGameStore::OpenStorefront(const char16_t* storefrontId, const char16_t* language,
                                      KPZResultCallback callback, void* context)
{
    return m_inner->OpenStorefront(storefrontId, language, callback, context);
}

KPZResult InGameStore::CloseStorefront()
{
    return m_inner->CloseStorefront();
}

KPZResult PremiumSpectate::Open(IKPZPremiumSpectateCallback* callback)
{
    if (!callback) {
        return m_inner->Open(nullptr);
    }
    auto wrapper = std::make_unique<PremiumSpectateCallback>(
        callback, [this](PremiumSpectateCallback* done) { removePending(m_mutex, m_pending, done); });
    std::lock_guard lock(m_mutex);
    const KPZResult result = m_inner->Open(wrapper.get());
    if (result >= 0) {
        m_pending.push_back(std::move(wrapper));
    }
    return result;
}

KPZResult PremiumSpectate::Close()
{
    return m_inner->Close();
}

// --- API object -------------------------------------------------------------

KPZApi::KPZApi(const std::u16string& gameFolder) : m_inner(new ZUC::ZUCApi(gameFolder)) {}

KPZApi::~KPZApi() = default;

KPZResult KPZApi::init(const KPZApiInitParams& params)
{
    // The record is packed: the pointer is read by value, never bound to a
    // reference at its unaligned place.
    IKPZLogCallback* const callback = params.logCallback;
    if (callback) {
        m_logCallback = std::make_unique<LogCallback>(callback);
    }
    return m_inner->impl().init({params.reserved, m_logCallback.get()});
}

KPZResult KPZApi::Release()
{
    // The inner layer goes first: its workers stop before the wrappers die.
    const KPZResult result = m_inner->Release();
    m_logCallback.reset();
    m_premiumSpectate.reset();
    m_inGameStore.reset();
    m_loginSession.reset();
    m_gameClient.reset();
    delete this;
    return result;
}

KPZResult KPZApi::Prepare(const KPZPrepareRequest* request)
{
    if (!request) {
        return m_inner->Prepare(nullptr);
    }
    const KPZPrepareRequest local{request->requirements, request->mayAct != 0 ? 1 : 0};
    return m_inner->Prepare(&local);
}

namespace {

// Asks the inner API for a part and makes its adapter on first success.
template <class Adapter, class Inner, class Public, class Get>
KPZResult partGetter(std::unique_ptr<Adapter>& adapter, Public** out, Get get)
{
    Inner* inner = nullptr;
    const KPZResult result = get(&inner);
    if (result < 0) {
        return result;
    }
    if (!adapter && inner) {
        adapter = std::make_unique<Adapter>(inner);
    }
    if (out) {
        *out = adapter.get();
    }
    return result;
}

} // namespace

KPZResult KPZApi::GetGameClient(IKPZGameClient** out)
{
    return partGetter<GameClient, IGameClient>(m_gameClient, out,
                                               [&](IGameClient** inner) { return m_inner->GetGameClient(inner); });
}

KPZResult KPZApi::GetKPZLoginSession(IKPZLoginSession** out)
{
    return partGetter<LoginSession, ILoginSession>(
        m_loginSession, out, [&](ILoginSession** inner) { return m_inner->GetZUCLoginSession(inner); });
}

KPZResult KPZApi::GetPremiumSpectate(IKPZPremiumSpectate** out)
{
    return partGetter<PremiumSpectate, IPremiumSpectate>(
        m_premiumSpectate, out, [&](IPremiumSpectate** inner) { return m_inner->GetPremiumSpectate(inner); });
}

KPZResult KPZApi::GetInGameStore(IKPZInGameStore** out)
{
    return partGetter<InGameStore, IInGameStore>(m_inGameStore, out,
                                                 [&](IInGameStore** inner) { return m_inner->GetInGameStore(inner); });
}

KPZResult KPZApi::IsAnotherGameRunning(int32_t* running)
{
    return m_inner->IsAnotherGameRunning(running);
}

KPZResult KPZApi::HighlightAnotherInstance()
{
    return m_inner->HighlightAnotherInstance();
}

KPZResult KPZApi::IsKPZInstalled(int32_t* installed)
{
    return m_inner->IsZUCInstalled(installed);
}

KPZResult KPZApi::GetHardwareId(char16_t* hardwareId256)
{
    return outText<256>(hardwareId256, [&](char16_t* local) { return m_inner->GetHardwareId(local); });
}

KPZResult KPZApi::GetKPZLanguage(char16_t* language8)
{
    return outText<8>(language8, [&](char16_t* local) { return m_inner->GetZUCLanguage(local); });
}

KPZResult KPZApi::IsLoginEnabled(int32_t* enabled)
{
    return m_inner->IsLoginEnabled(enabled);
}

KPZResult KPZApi::NotifyClientRestart()
{
    return m_inner->NotifyClientRestart();
}

KPZResult KPZApi::GetPublication(int32_t* publication)
{
    return m_inner->GetPublication(publication);
}

KPZResult KPZApi::SendStatEvent(const char16_t* name128, const char16_t* body8192)
{
    const InText<128> name(name128);
    const InText<8192> body(body8192);
    return m_inner->SendStatEvent(name.get(), body.get());
}

} // namespace KPZ

extern "C" {

KPZ_API_EXPORT KPZResult KPZApiCreateInstanceEx(uint64_t version, const KPZApiInitParams* params, IKPZApi** out)
{
    if (version != KPZ_API_VERSION) {
        return KPZ_E_VERSION_INCOMPATIBLE;
    }
    if (!out || !params) {
        return KPZ_E_INVALID_ARG;
    }
    try {
        const std::u16string libraryPath = KPZ::getLibraryPath();
        if (libraryPath.empty()) {
            Err::reportAssertion("assert_fatal", "hLibraryInstance", "dllmain", 38, "KPZApiCreateInstanceEx");
        }
        auto* api = new KPZ::KPZApi(KPZ::getGameFolder(libraryPath));
        const KPZResult initialised = api->init(*params);
        if (initialised < 0) {
            api->Release();
            return initialised;
        }
        *out = api;
        return KPZ_S_OK;
    } catch (const std::bad_alloc&) {
        return KPZ_E_OUT_OF_MEMORY;
    } catch (...) {
        return KPZ_E_INTERNAL;
    }
}

KPZ_API_EXPORT KPZResult KPZApiCreateInstance(uint64_t version, IKPZApi** out)
{
    const KPZApiInitParams none{};
    return KPZApiCreateInstanceEx(version, &none, out);
}

} // extern "C"
