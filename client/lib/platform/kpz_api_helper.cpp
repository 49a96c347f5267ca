#include "platform/kpz_api_helper.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>

#include "cstdmf/string_conversion.h"
#include "platform/platform_exports.h"

namespace kpz {
namespace {

using CreateInstance = KPZResult (*)(uint64_t version, IKPZApi** out);
using GetResultDescription = KPZResult (*)(KPZResult code, char16_t* buffer);

std::string g_libraryName;
GetResultDescription g_describe = nullptr;

constexpr int kRunnerWaitSeconds = 10;

// A loaded game-center library stays loaded for the rest of the process: its
// threads may outlive the instance's release, and the description function
// is bound process-wide. (Never destroyed, so never unloaded, not even at
// exit while those threads still run.)
WinModule::Module& keep(WinModule::Module module)
{
    static auto* kept = new std::deque<WinModule::Module>();
    return kept->emplace_back(std::move(module));
}

const char* label(uint64_t requirement)
{
    switch (requirement) {
    case kReadyForInteraction:
        return "KPZReadyForInteraction";
    case kGameImported:
        return "GameImported";
    case kUserLoggedIn:
        return "UserLoggedIn";
    default:
        return "Prepare";
    }
}

std::string utf8(std::u16string_view text)
{
    std::string result;
    ov_wideToUtf8String(text, result);
    return result;
}

std::u16string terminated(const char16_t* text, size_t size)
{
    size_t length = 0;
    while (length < size && text[length] != u'\0') {
        ++length;
    }
    return std::u16string(text, length);
}

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...)
{
    char text[2048];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(text, sizeof text, pattern, arguments);
    va_end(arguments);
    return text;
}

// The launcher hands the client an inherited pidfd of its runner process in
// hexadecimal. Only a descriptor that is open and is a pidfd is acted on: a
// plain process id from the environment is never signalled.
std::optional<int> runnerPidfd()
{
    const char* value = std::getenv("RunnerHandle");
    if (!value || std::strlen(value) >= 20) {
        return std::nullopt;
    }
    char* end = nullptr;
    const unsigned long handle = std::strtoul(value, &end, 16);
    if (end == value || *end != '\0' || handle == 0 || handle > 0x7fffffff) {
        return std::nullopt;
    }
    std::error_code error;
    const auto target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(handle), error);
    if (error || target.string() != "anon_inode:[pidfd]") {
        return std::nullopt;
    }
    return static_cast<int>(handle);
}

} // namespace

void useLibrary(const std::string& moduleName)
{
    g_libraryName = moduleName;
}

AsyncTokenCallback* AsyncTokenCallback::create(KPZApiHelper* owner)
{
    static auto* kept = new std::deque<std::unique_ptr<AsyncTokenCallback>>();
    return kept->emplace_back(new AsyncTokenCallback(owner)).get();
}

void AsyncTokenCallback::detach()
{
    const std::lock_guard lock(mutex_);
    owner_ = nullptr;
}

void AsyncTokenCallback::onAuthToken(int32_t status, const KPZAuthToken* token, KPZResult code)
{
    const std::lock_guard detaching(mutex_);
    if (!owner_) {
        return;
    }
    KPZApiHelper& owner = *owner_;
    switch (status) {
    case 2: {
        const std::lock_guard lock(owner.mutex_);
        const uint64_t accountId = token ? token->hoxId : 0;
        owner.log(2,
                  format("ZUC authorization succeeded for account %llu\n", static_cast<unsigned long long>(accountId)));
        owner.token_ = token ? terminated(token->token, 128) : std::u16string();
        owner.accountId_ = accountId;
        owner.asyncStatus_ = KPZApiHelper::Ready;
        break;
    }
    case 0:
    case 3:
    case 4: {
        const std::lock_guard lock(owner.mutex_);
        owner.log(2, format("ZUC authorization failed with code %d\n", int(code)));
        owner.asyncStatus_ = KPZApiHelper::Failed;
        break;
    }
    case 1:
        owner.asyncStatus_ = KPZApiHelper::InProgress;
        break;
    default:
        break;
    }
}

KPZApiHelper::KPZApiHelper() = default;

KPZApiHelper::~KPZApiHelper()
{
    if (tokenCallback_) {
        tokenCallback_->detach();
    }
    if (api_) {
        api_->Release();
        api_ = nullptr;
    }
}

void KPZApiHelper::log(unsigned level, const std::string& text) const
{
    if (log_) {
        log_(level, text.c_str());
    }
}

void KPZApiHelper::preInit(const platform::PlatformLogSinks& sinks)
{
    log_ = sinks.log;
    critical_ = sinks.critical;

    library_ = &keep(WinModule::Module::load(g_libraryName.empty() ? getKPZName() : g_libraryName));
    if (!*library_) {
        if (critical_) {
            critical_("Unable to load KPZ API library\n");
        }
        return;
    }
    const auto create = reinterpret_cast<CreateInstance>(library_->entry("KPZApiCreateInstance"));
    if (!create) {
        log(5, "Unable to create KPZ instance\n");
        return;
    }
    g_describe = reinterpret_cast<GetResultDescription>(library_->entry("KPZApiGetResultDescription"));

    IKPZApi* api = nullptr;
    if (create(getKPZAPIVersion(), &api) == KPZ_S_OK && api) {
        if (api_) {
            api_->Release();
        }
        api_ = api;
        initialised_ = prepareInstance(kBase);
        endRunner();
        if (tokenCallback_) {
            tokenCallback_->detach();
        }
        tokenCallback_ = AsyncTokenCallback::create(this);
        const std::lock_guard lock(mutex_);
        token_.clear();
        accountId_ = 0;
    }

    if (initialised_) {
        // Requirement 2 already starts the game center or shows its install
        // prompt when it is missing; asking readiness after that failure
        // would do it a second time.
        const bool imported = prepare(kGameImported);
        const bool ready = imported && prepare(kReadyForInteraction);
        log(2, format("KPZReady=%i, GameImported=%i\n", ready ? 1 : 0, imported ? 1 : 0));
    } else {
        log(2, "KPZ API is not installed\n");
    }
}

void KPZApiHelper::endRunner() const
{
    const std::optional<int> pidfd = runnerPidfd();
    if (!pidfd) {
        return;
    }
    if (::syscall(SYS_pidfd_send_signal, *pidfd, SIGKILL, nullptr, 0) != 0) {
        log(5, format("failed to initiate clientrunner process termination, will wait for %d seconds\n",
                      kRunnerWaitSeconds));
    }
    pollfd wait{*pidfd, POLLIN, 0};
    ::poll(&wait, 1, kRunnerWaitSeconds * 1000);
    ::close(*pidfd);
}

void KPZApiHelper::fini()
{
    if (initialised_ && asyncStatus_.load() == InProgress) {
        if (IKPZLoginSession* session = userSession()) {
            session->CancelAuthTokenAsync();
        }
    }
    if (tokenCallback_) {
        tokenCallback_->detach();
        tokenCallback_ = nullptr;
    }
}

KPZResult KPZApiHelper::check(KPZResult result, const char* label) const
{
    if (result < 0) {
        log(5, format("%s Error 0x%08x\n", label, static_cast<unsigned>(result)));
        char16_t description[KPZ_RESULT_DESCRIPTION_SIZE] = {};
        if (g_describe && g_describe(result, description) == KPZ_S_OK) {
            log(1, format("%s Error Description: %s\n", label,
                          utf8(terminated(description, KPZ_RESULT_DESCRIPTION_SIZE)).c_str()));
        }
    }
    return result;
}

bool KPZApiHelper::prepareInstance(uint64_t requirement) const
{
    const KPZPrepareRequest request{requirement, 1};
    return api_ && check(api_->Prepare(&request), label(requirement)) == KPZ_S_OK;
}

bool KPZApiHelper::prepare(uint64_t requirement) const
{
    return initialised_ && prepareInstance(requirement);
}

IKPZLoginSession* KPZApiHelper::getLoginSession() const
{
    IKPZLoginSession* session = nullptr;
    if (!initialised_ || !api_ || check(api_->GetKPZLoginSession(&session), "GetKPZLoginSession") != KPZ_S_OK) {
        return nullptr;
    }
    return session;
}

IKPZLoginSession* KPZApiHelper::userSession() const
{
    return prepare(kUserLoggedIn) ? getLoginSession() : nullptr;
}

std::u16string KPZApiHelper::getAuthOption(IKPZLoginSession* session, const char* name) const
{
    char16_t value[1024] = {};
    if (check(session->GetAuthOption(name, value), "GetAuthOption") != KPZ_S_OK) {
        return {};
    }
    return terminated(value, 1024);
}

std::optional<KPZLoginInfo> KPZApiHelper::loginInfo(IKPZLoginSession* session, bool logged) const
{
    KPZLoginInfo info{};
    const KPZResult result = session->GetLoginInfo(&info);
    if ((logged ? check(result, "GetLoginInfo") : result) != KPZ_S_OK) {
        return std::nullopt;
    }
    return info;
}

bool KPZApiHelper::isLoginEnabled() const
{
    int32_t enabled = 0;
    return initialised_ && api_ && check(api_->IsLoginEnabled(&enabled), "IsLoginEnabled") == KPZ_S_OK && enabled != 0;
}

std::u16string KPZApiHelper::getClientRealm() const
{
    IKPZLoginSession* session = userSession();
    if (!session) {
        return {};
    }
    std::u16string clientRealm = getAuthOption(session, "client_realm");
    if (getAuthOption(session, "build_type") == u"prod") {
        if (const auto info = loginInfo(session, false)) {
            const std::u16string accountRealm = terminated(info->realm, 64);
            if (accountRealm != clientRealm) {
                log(5, format("Different Account and Client Realms. May be configuration error. ACCOUNT = [%s] "
                              "CLIENT = [%s]\n",
                              utf8(accountRealm).c_str(), utf8(clientRealm).c_str()));
            }
        }
    }
    return clientRealm;
}

std::u16string KPZApiHelper::getAccountRealm() const
{
    IKPZLoginSession* session = userSession();
    if (!session) {
        return {};
    }
    if (getAuthOption(session, "build_type") == u"prod") {
        return getClientRealm();
    }
    const auto info = loginInfo(session, true);
    return info ? terminated(info->realm, 64) : std::u16string();
}

std::u16string KPZApiHelper::getUserName() const
{
    IKPZLoginSession* session = userSession();
    const auto info = session ? loginInfo(session, true) : std::nullopt;
    return info ? terminated(info->accountName, 256) : std::u16string();
}

TokenInfo KPZApiHelper::getRememberMeToken()
{
    IKPZLoginSession* session = userSession();
    if (!session) {
        return {};
    }
    KPZAuthToken record{};
    if (check(session->GetRememberMeToken(&record, nullptr), "GetRememberMeToken") != KPZ_S_OK || record.hoxId == 0) {
        return {};
    }
    const std::lock_guard lock(mutex_);
    token_ = terminated(record.token, 128);
    accountId_ = record.hoxId;
    return {token_, accountId_};
}

void KPZApiHelper::setRememberMeToken(const std::u16string& token)
{
    IKPZLoginSession* session = userSession();
    if (!session) {
        return;
    }
    const std::lock_guard lock(mutex_);
    token_ = token;
    // The record carries 127 characters and the terminator.
    KPZAuthToken record{};
    token_.copy(record.token, std::min<size_t>(token_.size(), 127));
    record.hoxId = accountId_;
    session->StoreRememberMeToken(&record, nullptr);
}

TokenInfo KPZApiHelper::generateAuthToken()
{
    IKPZLoginSession* session = userSession();
    if (!session) {
        return {};
    }
    KPZAuthToken record{};
    if (check(session->GenerateAuthToken(&record), "GenerateAuthToken") != KPZ_S_OK) {
        return {};
    }
    const std::lock_guard lock(mutex_);
    token_ = terminated(record.token, 128);
    accountId_ = record.hoxId;
    return {token_, accountId_};
}

bool KPZApiHelper::requestAuthTokenAsync()
{
    if (!initialised_ || !prepare(kUserLoggedIn) || !tokenCallback_) {
        return false;
    }
    IKPZLoginSession* session = getLoginSession();
    if (!session) {
        return false;
    }
    asyncStatus_ = NoAnswer;
    // Without the lock: a library that answers at once on this thread takes it.
    return check(session->GenerateAuthTokenAsync(tokenCallback_), "GenerateAuthTokenAsync") == KPZ_S_OK;
}

TokenInfo KPZApiHelper::fetchAsyncToken() const
{
    const std::lock_guard lock(mutex_);
    if (asyncStatus_.load() != Ready) {
        return {};
    }
    return {token_, accountId_};
}

platform::PlatformLanguage KPZApiHelper::getLanguage() const
{
    if (!prepare(kGameImported)) {
        return {};
    }
    IKPZGameClient* client = nullptr;
    if (check(api_->GetGameClient(&client), "GetGameClient") != KPZ_S_OK || !client) {
        return {};
    }
    char16_t language[8] = {};
    if (check(client->GetLanguage(language), "GetLanguage") != KPZ_S_OK) {
        return {};
    }
    return {platform::PlatformLanguage::Locale, utf8(terminated(language, 8))};
}

} // namespace kpz
