#include "platform/vkp/vkp.h"

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "cstdmf/tests/app_log_capture.h"
#include "cstdmf/tests/temp_dir.h"
#include "platform/platformmanager/platform_manager.h"
#include "pyscript/tests/script_harness.h"

namespace vkp {
namespace {

using ScriptHarness::eval;
using ScriptHarness::run;

std::string value(const platform::LaunchParameters& parameters, const std::string& key)
{
    return parameters.find(key).value_or("<none>");
}

TEST(VkpArgumentsTest, TheFirstMatchingSwitchWinsAndCaseCounts)
{
    platform::LaunchParameters parameters;
    readLaunchArguments(
        {"seaclient", "--vkp-token=", "--sz_token=x", "--sz_pers_id=42", "--vkp-pers-id=7", "--VKP-APP-ID=9",
         "-my_ui_locale_arg=ru_RU", "--ui-locale=en", "--ui-currency=RUB", "x--vkp-app-id=1"},
        parameters);
    EXPECT_EQ(value(parameters, "token"), "");
    EXPECT_EQ(value(parameters, "userId"), "42");
    EXPECT_EQ(value(parameters, "appId"), "<none>");
    EXPECT_EQ(value(parameters, "locale"), "ru_RU");
    EXPECT_EQ(value(parameters, "currency"), "RUB");
}

class VkpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SEACLIENT_RUNTIME_DIR", dir_.file("run").c_str(), 1);
        Logging::appLogger().setLevel(Logging::Level::Trace);
    }
    void TearDown() override
    {
        ::unsetenv("SEACLIENT_RUNTIME_DIR");
        ::unsetenv("GC_GCLAY64_PATHNAME");
    }

    static int count(const OVTest::AppLogCapture& log, Logging::Level level, const std::string& text)
    {
        int found = 0;
        for (const auto& record : log.records()) {
            found += record.level == level && record.text == text;
        }
        return found;
    }

    OVTest::TempDir dir_;
};

TEST_F(VkpTest, WithoutTheLibraryTheBackEndStillStarts)
{
    dir_.write("gclay.so", "not a library");
    ::setenv("GC_GCLAY64_PATHNAME", dir_.file("gclay.so").c_str(), 1);
    OVTest::AppLogCapture log;
    platform::PlatformManager manager(platform::VKPlay);
    ASSERT_NE(manager.backend<VKP>(), nullptr);
    manager.addLaunchParameter("token", "t");
    EXPECT_FALSE(manager.preInitCurrentPlatform(std::nullopt, u"vkp-test"));
    EXPECT_EQ(count(log, Logging::Level::Error, "Could not load gclay\n"), 1);
    EXPECT_TRUE(manager.current()->init({}));
    EXPECT_EQ(manager.backend<VKP>()->getToken(), "t");
    EXPECT_EQ(manager.backend<VKP>()->getAppId(), OV_VKP_DEFAULT_APP_ID);
}

TEST_F(VkpTest, TheLibraryAnswersOnItsOwnThreadsAndTheKeyIsNeverLogged)
{
    ::setenv("GC_GCLAY64_PATHNAME", FAKE_GCLAY, 1);
    OVTest::AppLogCapture log;
    {
        platform::PlatformManager manager(platform::VKPlay);
        manager.preInitCurrentPlatform(std::nullopt, u"vkp-test");
        manager.initCurrentPlatform({});
        void* fake = ::dlopen(FAKE_GCLAY, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(fake, nullptr);
        reinterpret_cast<void (*)()>(::dlsym(fake, "fake_gclay_join"))();
        ::dlclose(fake);
        const VKP* backend = manager.backend<VKP>();
        EXPECT_EQ(backend->getLogin(), "player");
        EXPECT_EQ(backend->getNickName(), "Nick");
        EXPECT_EQ(count(log, Logging::Level::Debug, "OverlayState: 3\n"), 1);
        EXPECT_EQ(count(log, Logging::Level::Debug, "OverlayState: 5\n"), 1);
        EXPECT_EQ(count(log, Logging::Level::Debug,
                        "LoginInfo: uid 42; login: player; avatarUrl: http://a/1.png; nickName: Nick; firstName: Fi; "
                        "lastName: La\n"),
                  1);
    }
    for (const auto& record : log.records()) {
        EXPECT_EQ(record.text.find("FAKE-AUTH-KEY"), std::string::npos) << record.text;
    }
}

// Run by its own test with launcher switches on the command line.
TEST_F(VkpTest, SwitchesComeFromTheProcessArguments)
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string arguments{std::istreambuf_iterator<char>(file), {}};
    if (arguments.find("--vkp-token=") == std::string::npos) {
        GTEST_SKIP() << "started without launcher switches";
    }
    platform::PlatformManager manager(platform::VKPlay);
    manager.preInitCurrentPlatform(std::nullopt, u"vkp-test");
    EXPECT_EQ(manager.backend<VKP>()->getToken(), "from-the-launcher");
    EXPECT_EQ(manager.backend<VKP>()->getUserId(), "42");
}

TEST_F(VkpTest, ScriptObjectReadsTheBackEndOrNothing)
{
    ASSERT_EQ(run("import Orvane"), "");
    {
        platform::PlatformManager manager(platform::VKPlay);
        manager.preInitCurrentPlatform(std::nullopt, u"vkp-test");
        manager.addLaunchParameter("token", "tok");
        manager.initCurrentPlatform({});
        ASSERT_EQ(run("v = Orvane.vkpIntegration()"), "");
        const std::pair<const char*, std::string> cases[] = {
            {"v.isAvailable()", "True"},
            {"v.token", "'tok'"},
            {"v.login", "''"},
            {"v.appId", std::string("'") + OV_VKP_DEFAULT_APP_ID + "'"},
            {"v.clientId", "''"},
            {"v.isAvailable(1)", "TypeError: isAvailable() takes no arguments."},
            {"Orvane.vkpIntegration() is not v", "True"},
        };
        for (const auto& [expression, expected] : cases) {
            EXPECT_EQ(eval(expression), expected) << expression;
        }
        EXPECT_EQ(run("v.token = 'x'"), "TypeError: Sorry, the attribute token in PyVKP is read-only");
        ASSERT_EQ(run("v = None"), "");
    }
    platform::PlatformManager plain(0);
    plain.preInitCurrentPlatform(std::nullopt, u"vkp-test-plain");
    plain.initCurrentPlatform({});
    ASSERT_EQ(run("v = Orvane.vkpIntegration()"), "");
    for (const char* attribute : {"token", "userId", "nickName", "login", "appId", "clientId"}) {
        EXPECT_EQ(eval(std::string("v.") + attribute), "''") << attribute;
    }
    EXPECT_EQ(eval("v.isAvailable()"), "False");
    ASSERT_EQ(run("v = None"), "");
}

} // namespace
} // namespace vkp
