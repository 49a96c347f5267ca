#pragma once

// The game-center back-end: loads the game-center API library "kpz_api2" at
// pre-initialisation, creates one API instance for the platform library's
// packed version, asks the running game center to reach the states the client
// needs, and answers the realm rules and the scripts: login enabled, realms,
// language, user name and authentication tokens (the asynchronous one arrives
// on a thread of the library).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kpz_api/kpz_api.h"
#include "platform/i_platform.h"
#include "winmodule/module.h"

namespace kpz {

class KPZApiHelper;

// The library's module name; tests point it at a fake.
void useLibrary(const std::string& moduleName);

// Preparation requirements.
inline constexpr uint64_t kBase = 0;
inline constexpr uint64_t kReadyForInteraction = 1;
inline constexpr uint64_t kGameImported = 2;
inline constexpr uint64_t kUserLoggedIn = 4;

// Where the library reports the asynchronous token, from a thread of its
// own. The library may answer after the request was cancelled and after the
// back-end is gone, so the object is never freed: detach() cuts it from its
// back-end, after which answers are dropped.
class AsyncTokenCallback final : public IKPZAuthTokenCallback {
public:
    // A callback that lives to the end of the process.
    static AsyncTokenCallback* create(KPZApiHelper* owner);
    void onAuthToken(int32_t status, const KPZAuthToken* token, KPZResult code) override;
    // Waits for an answer in progress.
    void detach();

private:
    explicit AsyncTokenCallback(KPZApiHelper* owner) : owner_(owner) {}

    std::mutex mutex_;
    KPZApiHelper* owner_;
};

struct TokenInfo {
    std::u16string token;
    uint64_t accountId = 0;
};

class KPZApiHelper final : public platform::IPlatform {
public:
    enum AsyncStatus : int { NoAnswer = -2, Failed = -1, InProgress = 0, Ready = 1 };

    KPZApiHelper();
    ~KPZApiHelper() override;

    void preInit(const platform::PlatformLogSinks& sinks) override;
    bool init(const platform::PlatformServices&) override { return true; }
    void postInit(const platform::PlatformWindowContext&) override {}
    void fini() override;
    bool shouldTerminate(const std::u16string&, std::u16string&) override { return false; }
    void update(double) override {}
    bool isInitialised() const override { return initialised_; }
    platform::PlatformLanguage getLanguage() const override;

    // Logs a failure code (and the library's description of it); returns it.
    KPZResult check(KPZResult result, const char* label) const;
    bool prepare(uint64_t requirement) const;
    bool isLoginEnabled() const;
    std::u16string getClientRealm() const;
    std::u16string getAccountRealm() const;
    std::u16string getUserName() const;
    TokenInfo getRememberMeToken();
    void setRememberMeToken(const std::u16string& token);
    TokenInfo generateAuthToken();
    bool requestAuthTokenAsync();
    TokenInfo fetchAsyncToken() const;
    int asyncStatus() const { return asyncStatus_.load(); }

private:
    friend class AsyncTokenCallback;

    void log(unsigned level, const std::string& text) const;
    // Prepare on the instance, whether or not the back-end is initialised.
    bool prepareInstance(uint64_t requirement) const;
    IKPZLoginSession* getLoginSession() const;
    // The login session once the user-logged-in preparation succeeded.
    IKPZLoginSession* userSession() const;
    std::u16string getAuthOption(IKPZLoginSession* session, const char* name) const;
    std::optional<KPZLoginInfo> loginInfo(IKPZLoginSession* session, bool logged) const;
    void endRunner() const;

    WinModule::Module* library_ = nullptr; // kept loaded until the process ends
    IKPZApi* api_ = nullptr;
    AsyncTokenCallback* tokenCallback_ = nullptr; // lives to the end of the process
    std::u16string token_;
    uint64_t accountId_ = 0;
    void (*log_)(unsigned level, const char* text) = nullptr;
    void (*critical_)(const char* text) = nullptr;
    mutable std::mutex mutex_;
    std::atomic<int> asyncStatus_{NoAnswer};
    bool initialised_ = false;
};

} // namespace kpz
