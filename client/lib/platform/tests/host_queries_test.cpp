#include "platform/host_queries.h"

#include <dlfcn.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(HostQueriesTest, NativelyTheHostIsPlainAndTheVersionHasThreeNumbers)
{
    EXPECT_EQ(getOSType(), Windows);
    utsname uts{};
    ASSERT_EQ(::uname(&uts), 0);
    unsigned major = 0, minor = 0, build = 0;
    std::sscanf(uts.release, "%u.%u.%u", &major, &minor, &build);
    EXPECT_EQ(getOSVersionText(), std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build));
}

// Under Wine the host's name decides; the fake host library reads it from
// the environment on every call.
TEST(HostQueriesTest, UnderWineTheHostNameDecides)
{
    void* ntdll = ::dlopen(FAKE_NTDLL, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(ntdll, nullptr) << ::dlerror();
    const struct {
        const char* name;
        OSType type;
    } cases[] = {
        {"Darwin", MacOS}, {"dARWIN", MacOS}, {"xnu-darwin-kernel", MacOS}, {"Linux", WineOther}, {"", WineOther}};
    ::setenv("FAKE_NTDLL_RELEASE", "6.1", 1);
    for (const auto& c : cases) {
        ::setenv("FAKE_NTDLL_SYSNAME", c.name, 1);
        EXPECT_EQ(getOSType(), c.type) << c.name;
        EXPECT_EQ(getOSVersionText(), std::string(c.name) + " 6.1");
    }
    ::unsetenv("FAKE_NTDLL_SYSNAME");
    ::unsetenv("FAKE_NTDLL_RELEASE");
    ::dlclose(ntdll);
}

} // namespace
} // namespace platform
