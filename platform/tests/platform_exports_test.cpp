#include "platform/platform_exports.h"

#include <dlfcn.h>
#include <sys/utsname.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "winversion/version_note.h"

namespace {

// The deliverable as a caller sees it: loaded and bound by name.
class Library {
public:
    explicit Library(const char* path) : handle_(::dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library()
    {
        if (handle_) {
            ::dlclose(handle_);
        }
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    explicit operator bool() const { return handle_ != nullptr; }

    template <typename Fn>
    Fn* get(const char* name) const
    {
        return reinterpret_cast<Fn*>(::dlsym(handle_, name));
    }

private:
    void* handle_;
};

TEST(PlatformExportsTest, GameCenterConfigurationAnswersItsConstants)
{
    const Library lib(PLATFORM64_ZUCENTER);
    ASSERT_TRUE(lib) << ::dlerror();
    for (const char* name :
         {"_ZN8platform11getOsVerionEv", "getCurrentPlatform", "getWineVersion", "getHostVersionFromWine", "getKPZName",
          "getKPZAPIVersion", "getBuildType", "getPreferencesLocation", "getSteamAppId", "isRealmInEngineConfig",
          "isUnderWow64", "getVKPClientIdByAppId"}) {
        EXPECT_NE(lib.get<void>(name), nullptr) << name;
    }
    EXPECT_EQ(lib.get<int()>("getCurrentPlatform")(), 5);
    // Nothing else is exported.
    EXPECT_EQ(lib.get<void>("_ZN10WinVersion16parseVersionNoteEPKhmRNS_11FileVersionE"), nullptr);
    EXPECT_STREQ(lib.get<const char*()>("getKPZName")(), "kpz_api2.dll");
    const uint64_t version = lib.get<uint64_t()>("getKPZAPIVersion")();
    EXPECT_EQ(version >> 48, 24u);
    EXPECT_EQ((version >> 32) & 0xFFFF, 0u);
    EXPECT_EQ((version >> 16) & 0xFFFF, 1u);
    EXPECT_EQ(version & 0xFFFF, 432u);
    EXPECT_EQ(lib.get<int()>("getBuildType")(), 0);
    EXPECT_EQ(lib.get<uint32_t()>("getSteamAppId")(), 0u);
    EXPECT_EQ(lib.get<const char*()>("getPreferencesLocation")(), nullptr);
    EXPECT_FALSE(lib.get<bool()>("isRealmInEngineConfig")());
    int wow = 7;
    EXPECT_EQ(lib.get<int(int*)>("isUnderWow64")(&wow), 0);
    EXPECT_EQ(wow, 0);
    const auto vkp = lib.get<const char*(const char*)>("getVKPClientIdByAppId");
    for (const char* appId : {"2000123", "", static_cast<const char*>(nullptr)}) {
        ASSERT_NE(vkp(appId), nullptr);
        EXPECT_STREQ(vkp(appId), "");
    }
}

TEST(PlatformExportsTest, DefaultBuildIsAPlainBuildWithItsVersion)
{
    const Library lib(PLATFORM64_DEFAULT);
    ASSERT_TRUE(lib) << ::dlerror();
    EXPECT_EQ(lib.get<int()>("getCurrentPlatform")(), 0);
    WinVersion::FileVersion version;
    ASSERT_TRUE(WinVersion::readFileVersion(PLATFORM64_DEFAULT, version));
    EXPECT_EQ(version.major, 1);
    EXPECT_EQ(version.minor, 0);
    EXPECT_EQ(version.build, 0);
    EXPECT_EQ(version.revision, 1);
}

TEST(PlatformExportsTest, NativelyThereIsNoWineAndTheKernelGivesTheVersion)
{
    EXPECT_EQ(getWineVersion(), nullptr);
    const char* name = "untouched";
    const char* release = "untouched";
    EXPECT_EQ(getHostVersionFromWine(&name, &release), 0);
    EXPECT_STREQ(name, "untouched");
    EXPECT_STREQ(release, "untouched");

    utsname uts{};
    ASSERT_EQ(::uname(&uts), 0);
    unsigned major = 0, minor = 0, build = 0;
    std::sscanf(uts.release, "%u.%u.%u", &major, &minor, &build);
    const platform::OsVersion version = platform::getOsVerion();
    EXPECT_EQ(version.major, major);
    EXPECT_EQ(version.minor, minor);
    EXPECT_EQ(version.build, build);
}

TEST(PlatformExportsTest, ALoadedHostLibraryPassesItsWineAnswersOn)
{
    void* ntdll = ::dlopen(FAKE_NTDLL, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(ntdll, nullptr) << ::dlerror();
    EXPECT_STREQ(getWineVersion(), "9.0");
    const char* name = nullptr;
    const char* release = nullptr;
    EXPECT_EQ(getHostVersionFromWine(&name, &release), 1);
    EXPECT_STREQ(name, "Darwin");
    EXPECT_STREQ(release, "23.1.0");
    const platform::OsVersion version = platform::getOsVerion();
    EXPECT_EQ(version.major, 10u);
    EXPECT_EQ(version.minor, 0u);
    EXPECT_EQ(version.build, 19045u);
    ::dlclose(ntdll);
}

} // namespace
