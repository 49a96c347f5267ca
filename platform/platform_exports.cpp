#include "platform/platform_exports.h"

#include <dlfcn.h>
#include <sys/utsname.h>

#include <cstdio>
#include <mutex>

#include "winversion/version_note.h"

WINVERSION_DEFINE_NOTE(1, 0, 0, 1);

// The distribution channel is a setting of the build (PLATFORM_CODE and the
// values below); a build without one is a plain build that needs no store.
#ifndef PLATFORM_CODE
#define PLATFORM_CODE 0
#endif
#ifndef PLATFORM_STEAM_APP_ID
#define PLATFORM_STEAM_APP_ID 0
#endif

namespace {

// The host's system library is only looked at when something already loaded
// it: the library never loads it itself.
void* loadedNtdll()
{
    return ::dlopen("libntdll.so", RTLD_NOW | RTLD_NOLOAD);
}

// Closes the reference the look-up took; the module stays loaded.
struct NtdllRef {
    void* handle = loadedNtdll();
    ~NtdllRef()
    {
        if (handle) {
            ::dlclose(handle);
        }
    }
    NtdllRef() = default;
    NtdllRef(const NtdllRef&) = delete;
    NtdllRef& operator=(const NtdllRef&) = delete;
};

// The extended OS version record RtlGetVersion fills.
struct OsVersionInfoEx {
    uint32_t size;
    uint32_t majorVersion;
    uint32_t minorVersion;
    uint32_t buildNumber;
    uint32_t platformId;
    char16_t csdVersion[128];
    uint16_t servicePackMajor;
    uint16_t servicePackMinor;
    uint16_t suiteMask;
    uint8_t productType;
    uint8_t reserved;
};
static_assert(sizeof(OsVersionInfoEx) == 284);

using RtlGetVersionFn = int32_t (*)(OsVersionInfoEx*);
using WineGetVersionFn = const char* (*)();
using WineGetHostVersionFn = void (*)(const char**, const char**);

template <typename Fn>
Fn resolveOnce(std::once_flag& once, Fn& cached, void* module, const char* name)
{
    std::call_once(once, [&] { cached = reinterpret_cast<Fn>(::dlsym(module, name)); });
    return cached;
}

std::once_flag wineVersionOnce;
WineGetVersionFn wineGetVersion = nullptr;
std::once_flag wineHostOnce;
WineGetHostVersionFn wineGetHostVersion = nullptr;

} // namespace

namespace platform {

OsVersion getOsVerion()
{
    const NtdllRef ntdll;
    if (!ntdll.handle) {
        // No host library: the kernel's own release stands in.
        utsname name{};
        unsigned major = 0, minor = 0, build = 0;
        if (::uname(&name) == 0 && std::sscanf(name.release, "%u.%u.%u", &major, &minor, &build) >= 1) {
            return {major, minor, build};
        }
        return {0, 0, 0};
    }
    auto* rtlGetVersion = reinterpret_cast<RtlGetVersionFn>(::dlsym(ntdll.handle, "RtlGetVersion"));
    if (!rtlGetVersion) {
        return {0, 0, 0};
    }
    OsVersionInfoEx info{};
    info.size = sizeof(info);
    rtlGetVersion(&info);
    return {info.majorVersion, info.minorVersion, info.buildNumber};
}

} // namespace platform

int getCurrentPlatform()
{
    return PLATFORM_CODE;
}

const char* getWineVersion()
{
    const NtdllRef ntdll;
    if (!ntdll.handle) {
        return nullptr;
    }
    const auto fn = resolveOnce(wineVersionOnce, wineGetVersion, ntdll.handle, "wine_get_version");
    return fn ? fn() : nullptr;
}

int getHostVersionFromWine(const char** sysName, const char** release)
{
    const NtdllRef ntdll;
    if (!ntdll.handle) {
        return 0;
    }
    const auto fn = resolveOnce(wineHostOnce, wineGetHostVersion, ntdll.handle, "wine_get_host_version");
    if (!fn) {
        return 0;
    }
    fn(sysName, release);
    return 1;
}

const char* getKPZName()
{
    return "kpz_api2.dll";
}

uint64_t getKPZAPIVersion()
{
    return 0x00180000000101B0ull; // 24.0.1.432
}

int getBuildType()
{
    return 0;
}

const char* getPreferencesLocation()
{
    return nullptr;
}

uint32_t getSteamAppId()
{
    return PLATFORM_STEAM_APP_ID;
}

bool isRealmInEngineConfig()
{
    return false;
}

int isUnderWow64(int* isWow64)
{
    if (isWow64) {
        *isWow64 = 0;
    }
    return 0;
}

const char* getVKPClientIdByAppId(const char* /*appId*/)
{
    return "";
}
