#include "platform/platformmanager/platform_manager.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "cstdmf/tests/app_log_capture.h"
#include "cstdmf/tests/temp_dir.h"
#include "platform/null_platform.h"
#include "resmgr/binary_block.h"
#include "resmgr/xml_section.h"
#include "winreg/registry.h"

namespace platform {
namespace {

// Each test gets its own runtime root and registry.
class PlatformManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SEACLIENT_RUNTIME_DIR", dir_.file("run").c_str(), 1);
        ::setenv("SEACLIENT_REGISTRY_DIR", dir_.file("registry").c_str(), 1);
        ::unsetenv("ProgramData");
        Logging::appLogger().setLevel(Logging::Level::Trace);
    }
    void TearDown() override
    {
        ::unsetenv("SEACLIENT_RUNTIME_DIR");
        ::unsetenv("SEACLIENT_REGISTRY_DIR");
        ::unsetenv("ProgramData");
    }

    static DataSectionPtr xml(const std::string& text)
    {
        return XMLSection::createFromBinary("root", BinaryPtr(new BinaryBlock(text.data(), text.size())));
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

TEST_F(PlatformManagerTest, PlainCodesGetTheNullBackEndAndLogTheirName)
{
    const struct {
        int code;
        const char* name;
    } cases[] = {{0, "PlatformType::BUILD"}, {2, "Unknown"}, {9, "Unknown"}};
    for (const auto& c : cases) {
        OVTest::AppLogCapture log;
        PlatformManager manager(c.code);
        ASSERT_NE(manager.backend<NullPlatform>(), nullptr) << c.code;
        EXPECT_FALSE(
            manager.preInitCurrentPlatform(std::nullopt, u"seaclient-test-" + std::u16string(1, u'a' + c.code)));
        EXPECT_EQ(count(log, Logging::Level::Debug, std::string("Preinit ") + c.name + "\n"), 1) << c.code;
        EXPECT_EQ(manager.launchParameters().find("apptype").value_or("<none>"), "unknown");
        EXPECT_EQ(PlatformManager::instance(), nullptr);
        manager.initCurrentPlatform({});
        EXPECT_EQ(PlatformManager::instance(), &manager);
    }
    EXPECT_EQ(PlatformManager::instance(), nullptr);
}

TEST_F(PlatformManagerTest, CodesWithoutABackEndEndTheStartAsAFailedInitialisation)
{
    for (int code : {1, 7, 42}) {
        EXPECT_EXIT(
            {
                PlatformManager manager(code);
                manager.preInitCurrentPlatform(std::nullopt, u"seaclient-test");
            },
            ::testing::ExitedWithCode(255), "Could not initialize platform manager\\( Unknown \\)!")
            << code;
    }
}

TEST_F(PlatformManagerTest, BackEndsReportThroughThePlatformSinks)
{
    {
        OVTest::AppLogCapture log;
        logCallback(2, "from a back-end\n");
        logCallback(99, "beyond critical\n");
        const auto records = log.records();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].level, Logging::Level::Info);
        EXPECT_EQ(records[0].category, "Platform");
        EXPECT_EQ(records[0].text, "from a back-end\n");
        EXPECT_EQ(records[1].level, Logging::Level::Critical);
    }
    EXPECT_EXIT(criticalCallback("Unable to load KPZ API library\n"), ::testing::ExitedWithCode(255),
                "Platform Unable to load KPZ API library");
}

TEST_F(PlatformManagerTest, LaunchParametersKeepTheirFirstValue)
{
    PlatformManager manager(0);
    manager.preInitCurrentPlatform(std::string("steam"), u"seaclient-test");
    manager.addLaunchParameter("apptype", "other");
    manager.addLaunchParameter("new", "1");
    manager.addLaunchParameter("new", "2");
    EXPECT_EQ(manager.launchParameters().find("apptype").value_or("<none>"), "steam");
    EXPECT_EQ(manager.launchParameters().find("new").value_or("<none>"), "1");
}

TEST_F(PlatformManagerTest, AnEmptyLanguageValueMeansNoLanguage)
{
    for (int kind : {0, 1, 2}) {
        EXPECT_EQ((PlatformLanguage{kind, ""}.effectiveKind()), PlatformLanguage::None);
        EXPECT_EQ((PlatformLanguage{kind, "en"}.effectiveKind()), kind);
    }
}

TEST_F(PlatformManagerTest, ASecondClientIsRefusedUntilTheFirstEnds)
{
    std::u16string message;
    {
        NullPlatform first;
        ASSERT_FALSE(first.shouldTerminate(u"seaclient", message));
        NullPlatform second;
        EXPECT_TRUE(second.shouldTerminate(u"seaclient", message));
        EXPECT_EQ(message, u"Client already running...");
        NullPlatform otherName;
        EXPECT_FALSE(otherName.shouldTerminate(u"another product", message));
    }
    NullPlatform next;
    EXPECT_FALSE(next.shouldTerminate(u"seaclient", message));
}

TEST_F(PlatformManagerTest, AKilledClientLeavesNoLockBehind)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        NullPlatform first;
        std::u16string message;
        const char held = first.shouldTerminate(u"seaclient", message) ? 'n' : 'y';
        (void)!::write(ready[1], &held, 1);
        ::pause();
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    std::u16string message;
    {
        NullPlatform whileRunning;
        EXPECT_TRUE(whileRunning.shouldTerminate(u"seaclient", message));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    NullPlatform next;
    EXPECT_FALSE(next.shouldTerminate(u"seaclient", message));
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(PlatformManagerTest, RealmRulesFollowTheStore)
{
    const char* withEu = "<root><customization><currentRealm>eu</currentRealm></customization></root>";
    const char* withUnknown = "<root><customization><currentRealm>unknown</currentRealm></customization></root>";
    const char* empty = "<root></root>";
    const char* config = "<root><customization><currentRealm>ru</currentRealm></customization></root>";
    const struct {
        int code;
        const char* preferences;
        const char* client;
        const char* account;
        bool isDefault;
    } cases[] = {
        {STEAM, withEu, "eu", "eu", false},        {STEAM, empty, "ru", "ru", false},
        {WINSTORE, empty, "ru", "ru", true},       {WINSTORE, withEu, "eu", "eu", false},
        {WINSTORE, withUnknown, "ru", "ru", true}, {VKPlay, withEu, "eu", "eu", false},
        {EPIC_STORE, withEu, "eu", "eu", false},   {BUILD, withEu, "ru", "ru", true},
        {ZUCENTER, withEu, "ru", "ru", true},      {7, withEu, "ru", "ru", true},
    };
    for (const auto& c : cases) {
        OVTest::AppLogCapture log;
        PlatformManager manager(c.code);
        EXPECT_EQ(manager.initCurrentRealm(xml(config), xml(c.preferences), dir_.file("realm.txt")), c.client);
        EXPECT_EQ(manager.getClientRealm(), c.client) << c.code;
        EXPECT_EQ(manager.getAccountRealm(), c.account) << c.code;
        EXPECT_EQ(manager.isDefaultRealm(), c.isDefault) << c.code;
        EXPECT_EQ(count(log, Logging::Level::Info,
                        std::string("Client realm is '") + c.client + "', account realm is '" + c.account +
                            "'. Is default = " + (c.isDefault ? "true" : "false") + "\n"),
                  1)
            << c.code;
    }
}

TEST_F(PlatformManagerTest, ARealmStoredBeforeTheRulesStaysWhileTheLogShowsTheComputedOne)
{
    OVTest::AppLogCapture log;
    PlatformManager manager(VKPlay);
    manager.addLaunchParameter("PLATFORM_CURRENT_REALM", "asia");
    manager.initCurrentRealm(xml("<root><customization><currentRealm>ru</currentRealm></customization></root>"),
                             xml("<root/>"), "");
    EXPECT_EQ(manager.getClientRealm(), "asia");
    EXPECT_EQ(manager.getAccountRealm(), "ru");
    EXPECT_EQ(count(log, Logging::Level::Info, "Client realm is 'ru', account realm is 'ru'. Is default = true\n"), 1);
    // What crash reports carry.
    const RealmInfo info = manager.realmInfo();
    EXPECT_EQ(info.clientRealm, "asia");
    EXPECT_EQ(info.accountRealm, "ru");
    EXPECT_EQ(info.installationId, "");
}

TEST_F(PlatformManagerTest, AMissingRealmIsLoggedAndReadsEmpty)
{
    OVTest::AppLogCapture log;
    const PlatformManager manager(0);
    EXPECT_EQ(manager.getClientRealm(), "");
    EXPECT_EQ(manager.getAccountRealm(), "");
    EXPECT_EQ(count(log, Logging::Level::Error, "PlatformManager::getCurrentRealm realm was not set up correctly.\n"),
              1);
    EXPECT_EQ(count(log, Logging::Level::Debug, "PlatformManager: got realm ''\n"), 1);
}

TEST_F(PlatformManagerTest, TheRealmFileHoldsTheRealmWithoutALineEnd)
{
    PlatformManager steam(STEAM);
    steam.initCurrentRealm(xml("<root/>"), xml("<root/>"), dir_.file("currentrealm.txt"));
    steam.saveCurrentRealm("na");
    EXPECT_EQ(dir_.read("currentrealm.txt"), "na");
    steam.saveCurrentRealm("eu");
    EXPECT_EQ(dir_.read("currentrealm.txt"), "eu");
    EXPECT_EQ(steam.getClientRealm(), ""); // the running client keeps its realm

    PlatformManager plain(0); // no realm file: nothing written anywhere
    plain.initCurrentRealm(xml("<root/>"), xml("<root/>"), dir_.file("other.txt"));
    plain.saveCurrentRealm("na");
    EXPECT_EQ(dir_.files().count("other.txt"), 0u);
}

TEST_F(PlatformManagerTest, InstallationIdComesFromTheFileThenTheRegistry)
{
    const PlatformManager manager(0);
    EXPECT_EQ(manager.getInstallationId(), "");

    const std::string id40(40, 'a');
    const auto setRegistry = [](const std::string& text) {
        WinReg::setValue(WinReg::Hive::CurrentUser, u"Software\\Quenlo\\Launcher", u"installation_id",
                         WinReg::stringValue(std::u16string(text.begin(), text.end())));
    };
    setRegistry(std::string(39, 'b'));
    EXPECT_EQ(manager.getInstallationId(), "");
    setRegistry(id40);
    EXPECT_EQ(manager.getInstallationId(), id40);

    const std::string bytes = std::string(40, 'c') + "\n\r\n xy";
    dir_.write("pd/Quenlo/RavuRidevi/data/kpz_id.dat", bytes);
    ::setenv("ProgramData", dir_.file("pd").c_str(), 1);
    EXPECT_EQ(manager.getInstallationId(), bytes.substr(0, 41));

    dir_.write("pd/Quenlo/RavuRidevi/data/kpz_id.dat", "");
    EXPECT_EQ(manager.getInstallationId(), id40); // an empty file gives nothing
}

} // namespace
} // namespace platform
