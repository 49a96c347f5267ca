#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "cstdmf/executable_path.h"
#include "cstdmf/tests/app_log_capture.h"
#include "cstdmf/tests/temp_dir.h"
#include "platform/platformmanager/platform_manager.h"
#include "pyscript/tests/script_harness.h"

namespace platform {
namespace {

using ScriptHarness::eval;
using ScriptHarness::run;

class PyPlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SEACLIENT_RUNTIME_DIR", dir_.file("run").c_str(), 1);
        ::setenv("SEACLIENT_REGISTRY_DIR", dir_.file("registry").c_str(), 1);
        Logging::appLogger().setLevel(Logging::Level::Trace);
        ASSERT_EQ(run("import Quenlo, Orvane"), "");
        std::remove(appTypeFile_.c_str());
    }
    void TearDown() override
    {
        std::remove(appTypeFile_.c_str());
        ::unsetenv("SEACLIENT_RUNTIME_DIR");
        ::unsetenv("SEACLIENT_REGISTRY_DIR");
    }

    // A published manager started with the given switch.
    std::unique_ptr<PlatformManager> publish(const std::optional<std::string>& appType)
    {
        auto manager = std::make_unique<PlatformManager>(0);
        manager->preInitCurrentPlatform(appType, u"py-platform-test");
        manager->initCurrentPlatform({});
        return manager;
    }

    OVTest::TempDir dir_;
    const std::string appTypeFile_ = OVUtil::getExecutableDirectory() + "app_type.xml";
};

TEST_F(PyPlatformTest, AppTypeComesFromTheSwitchThenTheFileThenFull)
{
    {
        OVTest::AppLogCapture log;
        const auto manager = publish(std::nullopt);
        EXPECT_EQ(eval("Quenlo.getCurrentAppType()"), "'full'");
        bool logged = false;
        for (const auto& record : log.records()) {
            logged |= record.level == Logging::Level::Debug && record.text == "Current app_type: full \n";
        }
        EXPECT_TRUE(logged);
    }
    std::ofstream(appTypeFile_) << "<root><app_type>trial</app_type></root>";
    EXPECT_EQ(eval("Quenlo.getCurrentAppType()"), "'trial'"); // no manager yet: as "unknown"
    {
        const auto manager = publish(std::string("unknown"));
        EXPECT_EQ(eval("Quenlo.getCurrentAppType()"), "'trial'");
    }
    {
        const auto manager = publish(std::string("steam"));
        EXPECT_EQ(eval("Quenlo.getCurrentAppType()"), "'steam'");
    }
    std::ofstream(appTypeFile_) << "<root><other>x</other></root>";
    EXPECT_EQ(eval("Quenlo.getCurrentAppType()"), "'full'");
}

TEST_F(PyPlatformTest, FunctionsAnswerAndTakeNoArguments)
{
    const auto manager = publish(std::nullopt);
    manager->addLaunchParameter("PLATFORM_CURRENT_REALM", "eu");
    manager->addLaunchParameter("PLATFORM_ACCOUNT_REALM", "na");
    const std::pair<const char*, const char*> cases[] = {
        {"Quenlo.getClientRegion()", "'ru'"},
        {"Quenlo.getOS()", "0"},
        {"Quenlo.getOSVersion().count('.')", "2"},
        {"Quenlo.is64bitClient()", "True"},
        {"Quenlo.getClientRealm()", "'eu'"},
        {"Quenlo.getAccountRealm()", "'na'"},
        {"Quenlo.getInstallationId()", "''"},
        {"Orvane.PLATFORM_PROJECT_ID", "'vemo'"},
        {"len(Orvane.PLATFORM_CLIENT_ID)", "40"},
        {"Quenlo.getOS(1)", "TypeError: getOS() takes no arguments."},
        {"Quenlo.getClientRealm(None)", "TypeError: getClientRealm() takes no arguments."},
    };
    for (const auto& [expression, expected] : cases) {
        EXPECT_EQ(eval(expression), expected) << expression;
    }
}

} // namespace
} // namespace platform
