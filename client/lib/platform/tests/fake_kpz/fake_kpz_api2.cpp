#include "fake_kpz_api2.h"

#include <algorithm>

namespace {

FakeKpz g_fake;

void copy(const std::u16string& text, char16_t* buffer, size_t size)
{
    const size_t n = std::min(text.size(), size - 1);
    text.copy(buffer, n);
    buffer[n] = u'\0';
}

class GameClient final : public IKPZGameClient {
public:
    KPZResult OpenGame() override { return KPZ_E_NOT_SUPPORTED; }
    KPZResult UpdateGame() override { return KPZ_E_NOT_SUPPORTED; }
    KPZResult RepairGame() override { return KPZ_E_NOT_SUPPORTED; }
    KPZResult GetLanguage(char16_t* language8) override
    {
        if (g_fake.languageResult == KPZ_S_OK) {
            copy(g_fake.language, language8, 8);
        }
        return g_fake.languageResult;
    }
    KPZResult GetInstalledDlc(char16_t (*)[128], uint32_t, uint32_t*) override { return KPZ_E_NOT_SUPPORTED; }
    KPZResult GetSelectedDlc(char16_t (*)[128], uint32_t, uint32_t*) override { return KPZ_E_NOT_SUPPORTED; }
    KPZResult GetInstalledAppType(char16_t*) override { return KPZ_E_NOT_SUPPORTED; }
    KPZResult GetSelectedClientType(char16_t*) override { return KPZ_E_NOT_SUPPORTED; }
    KPZResult GetInstalledParts(char16_t (*)[32], uint32_t, uint32_t*) override { return KPZ_E_NOT_SUPPORTED; }
};

class LoginSession final : public IKPZLoginSession {
public:
    KPZResult GetLoginInfo(KPZLoginInfo* info) override
    {
        if (g_fake.loginInfoResult == KPZ_S_OK) {
            copy(g_fake.loginRealm, info->realm, 64);
            copy(g_fake.userName, info->accountName, 256);
        }
        return g_fake.loginInfoResult;
    }
    KPZResult GenerateAuthToken(KPZAuthToken* token) override
    {
        if (g_fake.generateResult == KPZ_S_OK) {
            copy(g_fake.token, token->token, 128);
            token->hoxId = g_fake.hoxId;
        }
        return g_fake.generateResult;
    }
    KPZResult GenerateAuthTokenAsync(IKPZAuthTokenCallback* callback) override
    {
        g_fake.callback = callback;
        return g_fake.asyncResult;
    }
    KPZResult CancelAuthTokenAsync() override
    {
        ++g_fake.cancels;
        return KPZ_S_OK;
    }
    KPZResult StoreRememberMeToken(const KPZAuthToken* token, const char16_t*) override
    {
        g_fake.stored = *token;
        ++g_fake.stores;
        return KPZ_S_OK;
    }
    KPZResult GetRememberMeToken(KPZAuthToken* token, char16_t*) override
    {
        if (g_fake.rememberResult == KPZ_S_OK) {
            *token = g_fake.stored;
        }
        return g_fake.rememberResult;
    }
    KPZResult GetAuthOption(const char* key, char16_t* value1024) override
    {
        const std::string name = key;
        if (name == "client_realm") {
            copy(g_fake.clientRealm, value1024, 1024);
        } else if (name == "build_type") {
            copy(g_fake.buildType, value1024, 1024);
        } else {
            return KPZ_E_NO_DATA;
        }
        return KPZ_S_OK;
    }
    KPZResult RequestCompleteAccount() override { return KPZ_E_NOT_SUPPORTED; }
    KPZResult GetAccountAttribute(const char*, char16_t*) override { return KPZ_E_NOT_SUPPORTED; }
};

class Api final : public IKPZApi {
public:
    KPZResult Release() override
    {
        ++g_fake.releases;
        delete this;
        return KPZ_S_OK;
    }
    KPZResult Prepare(const KPZPrepareRequest* request) override
    {
        g_fake.prepared.push_back(request->requirements);
        const auto found = g_fake.prepareResults.find(request->requirements);
        return found == g_fake.prepareResults.end() ? KPZ_S_OK : found->second;
    }
    KPZResult GetGameClient(IKPZGameClient** out) override
    {
        *out = &client_;
        return KPZ_S_OK;
    }
    KPZResult GetKPZLoginSession(IKPZLoginSession** out) override
    {
        *out = &session_;
        return g_fake.sessionResult;
    }
    KPZResult IsAnotherGameRunning(int32_t*) override { return KPZ_E_NOT_SUPPORTED; }
    KPZResult HighlightAnotherInstance() override { return KPZ_E_NOT_SUPPORTED; }
    KPZResult IsKPZInstalled(int32_t*) override { return KPZ_E_NOT_SUPPORTED; }
    KPZResult GetHardwareId(char16_t*) override { return KPZ_E_NOT_SUPPORTED; }
    KPZResult GetKPZLanguage(char16_t*) override { return KPZ_E_NOT_SUPPORTED; }
    KPZResult IsLoginEnabled(int32_t* enabled) override
    {
        *enabled = g_fake.loginEnabled;
        return KPZ_S_OK;
    }
    KPZResult NotifyClientRestart() override { return KPZ_E_NOT_SUPPORTED; }
    KPZResult GetPublication(int32_t*) override { return KPZ_E_NOT_SUPPORTED; }
    KPZResult SendStatEvent(const char16_t*, const char16_t*) override { return KPZ_E_NOT_SUPPORTED; }
    KPZResult GetPremiumSpectate(IKPZPremiumSpectate**) override { return KPZ_E_NOT_SUPPORTED; }
    KPZResult GetInGameStore(IKPZInGameStore**) override { return KPZ_E_NOT_SUPPORTED; }

private:
    GameClient client_;
    LoginSession session_;
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) FakeKpz* fakeKpz()
{
    return &g_fake;
}

__attribute__((visibility("default"))) KPZResult KPZApiCreateInstance(uint64_t version, IKPZApi** out)
{
    if (!out) {
        return KPZ_E_INVALID_ARG;
    }
    if (version != KPZ_API_VERSION) {
        return KPZ_E_VERSION_INCOMPATIBLE;
    }
    if (g_fake.createResult != KPZ_S_OK) {
        return g_fake.createResult;
    }
    *out = new Api;
    return KPZ_S_OK;
}

__attribute__((visibility("default"))) KPZResult KPZApiGetResultDescription(KPZResult code, char16_t* buffer)
{
    if (!buffer) {
        return KPZ_E_INVALID_ARG;
    }
    const std::string text = "fake description of " + std::to_string(code);
    copy(std::u16string(text.begin(), text.end()), buffer, KPZ_RESULT_DESCRIPTION_SIZE);
    return KPZ_S_OK;
}
}
