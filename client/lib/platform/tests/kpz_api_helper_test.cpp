#include "platform/kpz_api_helper.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cstdmf/tests/app_log_capture.h"
#include "cstdmf/tests/temp_dir.h"
#include "platform/platformmanager/platform_manager.h"
#include "platform/tests/fake_kpz/fake_kpz_api2.h"
#include "pyscript/tests/script_harness.h"
#include "resmgr/binary_block.h"
#include "resmgr/xml_section.h"

namespace kpz {
namespace {

using ScriptHarness::eval;
using ScriptHarness::run;

class KPZApiHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SEACLIENT_RUNTIME_DIR", dir_.file("run").c_str(), 1);
        Logging::appLogger().setLevel(Logging::Level::Trace);
        useLibrary(FAKE_KPZ_DIR "/kpz_api2.dll");
        fake().reset();
    }
    void TearDown() override
    {
        run("zuc = None");
        manager_.reset();
        useLibrary("");
        ::unsetenv("RunnerHandle");
        ::unsetenv("SEACLIENT_RUNTIME_DIR");
    }

    static FakeKpz& fake() { return *fakeKpz(); }

    KPZApiHelper& start()
    {
        manager_ = std::make_unique<platform::PlatformManager>(platform::ZUCENTER);
        manager_->preInitCurrentPlatform(std::nullopt, u"kpz-test");
        manager_->initCurrentPlatform({});
        return *manager_->backend<KPZApiHelper>();
    }

    static std::vector<std::string> lines(const OVTest::AppLogCapture& log)
    {
        std::vector<std::string> found;
        for (const auto& record : log.records()) {
            if (record.category == "Platform") {
                found.push_back(record.text);
            }
        }
        return found;
    }
    static int count(const OVTest::AppLogCapture& log, const std::string& text)
    {
        int n = 0;
        for (const auto& line : lines(log)) {
            n += line == text;
        }
        return n;
    }
    static DataSectionPtr xml(const std::string& text)
    {
        return XMLSection::createFromBinary("root", BinaryPtr(new BinaryBlock(text.data(), text.size())));
    }

    OVTest::TempDir dir_;
    std::unique_ptr<platform::PlatformManager> manager_;
};

TEST_F(KPZApiHelperTest, WithoutTheLibraryTheStartEnds)
{
    useLibrary(dir_.file("kpz_api2.dll"));
    EXPECT_EXIT(
        {
            platform::PlatformManager manager(platform::ZUCENTER);
            manager.preInitCurrentPlatform(std::nullopt, u"kpz-test-exit");
        },
        ::testing::ExitedWithCode(255), "Platform Unable to load KPZ API library");
}

TEST_F(KPZApiHelperTest, ALibraryWithoutTheCreatorLeavesTheGameCenterOut)
{
    useLibrary(FAKE_STELMAR_DIR "/Stelmar.dll");
    OVTest::AppLogCapture log;
    KPZApiHelper& helper = start();
    EXPECT_FALSE(helper.isInitialised());
    EXPECT_EQ(count(log, "Unable to create KPZ instance\n"), 1);
    EXPECT_EQ(helper.getLanguage().kind, platform::PlatformLanguage::None);
}

TEST_F(KPZApiHelperTest, AReadyGameCenterGivesRealmsLanguageAndUser)
{
    OVTest::AppLogCapture log;
    KPZApiHelper& helper = start();
    EXPECT_TRUE(helper.isInitialised());
    EXPECT_EQ(fake().prepared, (std::vector<uint64_t>{kBase, kGameImported, kReadyForInteraction}));
    EXPECT_EQ(count(log, "KPZReady=1, GameImported=1\n"), 1);
    EXPECT_EQ(helper.getLanguage().kind, platform::PlatformLanguage::Locale);
    EXPECT_EQ(helper.getLanguage().value, "de");
    EXPECT_EQ(helper.getUserName(), u"Captain");

    fake().clientRealm = u"na";
    fake().loginRealm = u"asia";
    EXPECT_EQ(manager_->initCurrentRealm(xml("<root><customization><currentRealm>ru</currentRealm>"
                                             "</customization></root>"),
                                         nullptr, ""),
              "na");
    EXPECT_EQ(manager_->getAccountRealm(), "asia");
    EXPECT_TRUE(manager_->isDefaultRealm());

    fake().buildType = u"prod";
    OVTest::AppLogCapture prod;
    EXPECT_EQ(helper.getAccountRealm(), u"na");
    EXPECT_EQ(count(prod,
                    "Different Account and Client Realms. May be configuration error. ACCOUNT = [asia] "
                    "CLIENT = [na]\n"),
              1);
}

TEST_F(KPZApiHelperTest, LoginDisabledLeavesTheConfigurationRealm)
{
    fake().loginEnabled = 0;
    start();
    EXPECT_EQ(manager_->initCurrentRealm(xml("<root><customization><currentRealm>ru</currentRealm>"
                                             "</customization></root>"),
                                         nullptr, ""),
              "ru");
}

TEST_F(KPZApiHelperTest, AFailedImportSkipsTheReadinessRequest)
{
    fake().prepareResults[kGameImported] = KPZ_E_STARTING;
    OVTest::AppLogCapture log;
    KPZApiHelper& helper = start();
    EXPECT_EQ(fake().prepared, (std::vector<uint64_t>{kBase, kGameImported}));
    EXPECT_EQ(count(log, "KPZReady=0, GameImported=0\n"), 1);
    EXPECT_EQ(count(log, "GameImported Error 0x80ee0005\n"), 1);
    EXPECT_EQ(count(log, "GameImported Error Description: fake description of " +
                             std::to_string(int32_t(KPZ_E_STARTING)) + "\n"),
              1);
    EXPECT_TRUE(helper.isInitialised());
}

TEST_F(KPZApiHelperTest, WithoutAGameCenterEveryAnswerIsEmpty)
{
    fake().prepareResults[kBase] = KPZ_E_NOT_RUNNING;
    OVTest::AppLogCapture log;
    KPZApiHelper& helper = start();
    EXPECT_FALSE(helper.isInitialised());
    EXPECT_EQ(count(log, "KPZ API is not installed\n"), 1);
    EXPECT_EQ(helper.getClientRealm(), u"");
    EXPECT_EQ(helper.generateAuthToken().token, u"");
    EXPECT_FALSE(helper.requestAuthTokenAsync());
    ASSERT_EQ(run("import Orvane; zuc = Orvane.Zuc()"), "");
    EXPECT_EQ(eval("zuc.isUserLoggedIn()"), "False");
    EXPECT_EQ(eval("zuc.getAsyncStatus()"), "-2");
}

TEST_F(KPZApiHelperTest, TheAsynchronousTokenArrivesFromTheLibrarysThread)
{
    OVTest::AppLogCapture log;
    start();
    ASSERT_EQ(run("import Orvane; zuc = Orvane.Zuc()"), "");
    EXPECT_EQ(eval("zuc.generateAuthTokenAsync()"), "True");
    EXPECT_EQ(eval("zuc.getAsyncStatus()"), "-2");
    ASSERT_NE(fake().callback, nullptr);
    fake().callback->onAuthToken(1, nullptr, 0);
    EXPECT_EQ(eval("zuc.getAsyncStatus()"), "0");
    EXPECT_EQ(eval("sorted(zuc.fetchAsyncToken().items())"), "[('hox_id', 0L), ('token', '')]");
    KPZAuthToken token{};
    const std::u16string text = u"async-secret";
    text.copy(token.token, text.size());
    token.hoxId = 77;
    std::thread([&] { fake().callback->onAuthToken(2, &token, 0); }).join();
    EXPECT_EQ(eval("zuc.getAsyncStatus()"), "1");
    EXPECT_EQ(eval("sorted(zuc.fetchAsyncToken().items())"), "[('hox_id', 77L), ('token', 'async-secret')]");

    EXPECT_EQ(eval("zuc.generateAuthTokenAsync()"), "True");
    fake().callback->onAuthToken(3, nullptr, 1234);
    EXPECT_EQ(eval("zuc.getAsyncStatus()"), "-1");
    EXPECT_EQ(eval("sorted(zuc.fetchAsyncToken().items())"), "[('hox_id', 0L), ('token', '')]");
    EXPECT_EQ(count(log, "ZUC authorization failed with code 1234\n"), 1);
    for (const auto& line : lines(log)) {
        EXPECT_EQ(line.find("async-secret"), std::string::npos) << line;
    }
}

TEST_F(KPZApiHelperTest, TokensRoundTripAndFiniCancelsAPendingRequest)
{
    KPZApiHelper& helper = start();
    ASSERT_EQ(run("import Orvane; zuc = Orvane.Zuc()"), "");
    EXPECT_EQ(eval("sorted(zuc.generateAuthToken().items())"), "[('hox_id', 42L), ('token', 'sync-token')]");
    EXPECT_EQ(eval("zuc.setToken2(u'remembered')"), "None");
    EXPECT_EQ(fake().stores, 1);
    EXPECT_EQ(fake().stored.hoxId, 42u);
    EXPECT_EQ(eval("sorted(zuc.getToken2().items())"), "[('hox_id', 42L), ('token', 'remembered')]");
    EXPECT_EQ(eval("zuc.getUserName()"), "u'Captain'");
    EXPECT_EQ(eval("zuc.setToken2()"), "TypeError: setToken2() expects 1 argument of type OV::wstring");

    EXPECT_TRUE(helper.requestAuthTokenAsync());
    fake().callback->onAuthToken(1, nullptr, 0);
    helper.fini();
    EXPECT_EQ(fake().cancels, 1);
    // The library may still answer the cancelled request: nothing is touched.
    KPZAuthToken late{};
    late.hoxId = 9;
    fake().callback->onAuthToken(2, &late, 0);
    EXPECT_EQ(helper.asyncStatus(), KPZApiHelper::InProgress);
    EXPECT_FALSE(helper.requestAuthTokenAsync());
}

TEST_F(KPZApiHelperTest, AnotherStoresBuildAnswersNeutrally)
{
    manager_ = std::make_unique<platform::PlatformManager>(platform::BUILD);
    manager_->preInitCurrentPlatform(std::nullopt, u"kpz-test-null");
    manager_->initCurrentPlatform({});
    ASSERT_EQ(run("import Orvane; zuc = Orvane.Zuc()"), "");
    const std::pair<const char*, const char*> cases[] = {
        {"zuc.getToken2()", "None"},       {"zuc.generateAuthToken()", "None"},       {"zuc.fetchAsyncToken()", "None"},
        {"zuc.isUserLoggedIn()", "False"}, {"zuc.generateAuthTokenAsync()", "False"}, {"zuc.getUserName()", "u''"},
        {"zuc.getAsyncStatus()", "-2"},    {"Orvane.ZUC.__name__", "'ZUC'"},
    };
    for (const auto& [expression, expected] : cases) {
        EXPECT_EQ(eval(expression), expected) << expression;
    }
}

TEST_F(KPZApiHelperTest, OnlyAnInheritedPidfdEndsTheRunner)
{
    const auto spawn = [] {
        const pid_t child = ::fork();
        if (child == 0) {
            ::pause();
            ::_exit(0);
        }
        return child;
    };
    const auto alive = [](pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) == 0;
    };

    const pid_t plain = spawn();
    char hex[32];
    std::snprintf(hex, sizeof hex, "%x", unsigned(plain));
    ::setenv("RunnerHandle", hex, 1);
    start();
    EXPECT_TRUE(alive(plain)) << "a plain process id is never signalled";
    ::kill(plain, SIGKILL);
    ::waitpid(plain, nullptr, 0);
    manager_.reset();

    const pid_t runner = spawn();
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, runner, 0));
    ASSERT_GE(pidfd, 0);
    std::snprintf(hex, sizeof hex, "%x", unsigned(pidfd));
    ::setenv("RunnerHandle", hex, 1);
    start();
    int status = 0;
    ASSERT_EQ(::waitpid(runner, &status, 0), runner);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(::fcntl(pidfd, F_GETFD), -1) << "the handle is closed";
}

} // namespace
} // namespace kpz
