#include "platform/vkp/vkp.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "cstdmf/log.h"
#include "platform/platform_exports.h"
#include "winmodule/module.h"

#ifndef OV_VKP_DEFAULT_APP_ID
#error "OV_VKP_DEFAULT_APP_ID is a setting of the build"
#endif

namespace vkp {
namespace {

constexpr const char* kCategory = "Platform::VKP";

struct LoginInfo {
    const char* uid;
    const char* login;
    const char* avatarUrl;
    const char* nickName;
    const char* firstName;
    const char* lastName;
};

using OverlayStateCallback = void (*)(int state);
using AuthKeyCallback = void (*)(const char* key, int state);
using LoginInfoCallback = void (*)(const LoginInfo* info);

const struct {
    const char* key;
    std::vector<std::string> prefixes;
} kSwitches[] = {
    {"currency", {"--ui-currency=", "-my_ui_currency_arg="}},
    {"locale", {"--ui-locale=", "-my_ui_locale_arg="}},
    {"token", {"--vkp-token=", "--sz_token="}},
    {"userId", {"--vkp-pers-id=", "--sz_pers_id="}},
    {"appId", {"--vkp-app-id="}},
};

// The arguments this process was started with.
std::vector<std::string> processArguments()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(file), {}};
    std::vector<std::string> arguments;
    for (size_t start = 0; start < all.size();) {
        const size_t end = all.find('\0', start);
        arguments.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? all.size() : end + 1;
    }
    return arguments;
}

const char* text(const char* value)
{
    return value ? value : "";
}

// The map the library's callbacks write to: the back-end's, for as long as
// the back-end lives. The lock keeps a callback on the library's thread from
// writing while the back-end goes away.
std::mutex g_callbackMutex;
platform::LaunchParameters* g_callbackParameters = nullptr;

} // namespace

struct VKPImpl {
    std::optional<WinModule::Module> library;
    int (*getOverlayState)() = nullptr;
    void (*setOverlayStateCallback)(OverlayStateCallback) = nullptr;
    void (*requestAuthKey)() = nullptr;
    void (*setAuthKeyCallback)(AuthKeyCallback) = nullptr;
    void (*requestLoginInfo)() = nullptr;
    void (*setLoginInfoCallback)(LoginInfoCallback) = nullptr;

    template <typename Fn>
    void bind(Fn& entry, const char* name)
    {
        entry = reinterpret_cast<Fn>(library->entry(name));
    }

    static void overlayStateCallback(int state)
    {
        OV_LOG(Logging::Level::Debug, kCategory, "OverlayState: {}\n", state);
    }
    // The key is a credential: neither logged nor kept.
    static void authKeyCallback(const char* /*key*/, int state)
    {
        OV_LOG(Logging::Level::Debug, kCategory, "Auth key received, state {}\n", state);
    }
    static void loginInfoCallback(const LoginInfo* info)
    {
        if (!info) {
            return;
        }
        OV_LOG(Logging::Level::Debug, kCategory,
               "LoginInfo: uid {}; login: {}; avatarUrl: {}; nickName: {}; firstName: {}; lastName: {}\n",
               text(info->uid), text(info->login), text(info->avatarUrl), text(info->nickName), text(info->firstName),
               text(info->lastName));
        const std::lock_guard lock(g_callbackMutex);
        if (g_callbackParameters) {
            g_callbackParameters->add("login", text(info->login));
            g_callbackParameters->add("nickName", text(info->nickName));
        }
    }
};

void readLaunchArguments(const std::vector<std::string>& arguments, platform::LaunchParameters& parameters)
{
    for (const std::string& argument : arguments) {
        for (const auto& entry : kSwitches) {
            for (const std::string& prefix : entry.prefixes) {
                if (argument.compare(0, prefix.size(), prefix) == 0) {
                    parameters.add(entry.key, argument.substr(prefix.size()));
                }
            }
        }
    }
}

VKP::VKP() = default;

VKP::~VKP()
{
    fini();
}

void VKP::preInit(const platform::PlatformLogSinks& /*sinks*/)
{
    impl_ = std::make_unique<VKPImpl>();
    if (launchParameters) {
        readLaunchArguments(processArguments(), *launchParameters);
    }
    const char* path = std::getenv("GC_GCLAY64_PATHNAME");
    OV_LOG(Logging::Level::Debug, kCategory, "GClay path: {}\n", text(path));
    if (path && *path) {
        impl_->library = WinModule::Module::load(path);
    }
    if (!impl_->library || !*impl_->library) {
        OV_LOG(Logging::Level::Error, kCategory, "Could not load gclay\n");
        return;
    }
    impl_->bind(impl_->getOverlayState, "GetOverlayState");
    impl_->bind(impl_->setOverlayStateCallback, "SetOverlayStateCallback");
    impl_->bind(impl_->requestAuthKey, "RequestAuthKey");
    impl_->bind(impl_->setAuthKeyCallback, "SetAuthKeyCallback");
    impl_->bind(impl_->requestLoginInfo, "RequestLoginInfo");
    impl_->bind(impl_->setLoginInfoCallback, "SetLoginInfoCallback");
    {
        const std::lock_guard lock(g_callbackMutex);
        g_callbackParameters = launchParameters;
    }
    if (impl_->setOverlayStateCallback) {
        impl_->setOverlayStateCallback(&VKPImpl::overlayStateCallback);
    }
    if (impl_->setAuthKeyCallback) {
        impl_->setAuthKeyCallback(&VKPImpl::authKeyCallback);
    }
    if (impl_->setLoginInfoCallback) {
        impl_->setLoginInfoCallback(&VKPImpl::loginInfoCallback);
    }
}

bool VKP::init(const platform::PlatformServices& /*services*/)
{
    if (!impl_) {
        return true;
    }
    if (impl_->getOverlayState) {
        OV_LOG(Logging::Level::Debug, kCategory, "OverlayState: {}\n", impl_->getOverlayState());
    }
    if (impl_->requestAuthKey) {
        impl_->requestAuthKey();
    }
    if (impl_->requestLoginInfo) {
        impl_->requestLoginInfo();
    }
    return true;
}

void VKP::fini()
{
    // The library keeps its callbacks; once this back-end is gone they find
    // no map to write to.
    {
        const std::lock_guard lock(g_callbackMutex);
        if (g_callbackParameters == launchParameters) {
            g_callbackParameters = nullptr;
        }
    }
    impl_.reset();
}

std::string VKP::getLoginInfoField(const std::string& key) const
{
    return launchParameters ? launchParameters->find(key).value_or("") : std::string();
}

std::string VKP::getAppId() const
{
    const std::string appId = getLoginInfoField("appId");
    return appId.empty() ? std::string(OV_VKP_DEFAULT_APP_ID) : appId;
}

std::string VKP::getClientId() const
{
    return getVKPClientIdByAppId(getAppId().c_str());
}

} // namespace vkp
