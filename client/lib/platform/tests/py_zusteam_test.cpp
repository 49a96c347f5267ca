#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cstdmf/tests/app_log_capture.h"
#include "cstdmf/tests/temp_dir.h"
#include "platform/platformmanager/platform_manager.h"
#include "platform/tests/fake_steam.h"
#include "platform/zusteam/zusteam.h"
#include "pyscript/tests/script_harness.h"

namespace zusteam {
namespace {

using ScriptHarness::eval;
using ScriptHarness::run;
using testing::FakeSteam;

// A published Steam manager (not started unless asked) over a fake kit.
class PyZUSteamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SEACLIENT_RUNTIME_DIR", dir_.file("run").c_str(), 1);
        Logging::appLogger().setLevel(Logging::Level::Trace);
        ASSERT_EQ(run("import Orvane"), "");
    }
    void TearDown() override
    {
        run("steam = None");
        manager_.reset();
        ::unsetenv("SEACLIENT_RUNTIME_DIR");
    }

    void publish(bool started)
    {
        fake_.initAnswer = started;
        manager_ = std::make_unique<platform::PlatformManager>(platform::STEAM);
        manager_->preInitCurrentPlatform(std::nullopt, u"py-zusteam-test");
        if (started) {
            manager_->initCurrentPlatform({});
        } else {
            // Published without a start, as scripts would see a Steam that
            // did not come up.
            auto steam = manager_->backend<ZUSteam>();
            ASSERT_NE(steam, nullptr);
            fake_.initAnswer = true;
            manager_->initCurrentPlatform({});
            steam->fini();
        }
        ASSERT_EQ(run("steam = Orvane.zuSteam()"), "");
    }
    ZUSteam* steam() const { return manager_->backend<ZUSteam>(); }

    static int count(const OVTest::AppLogCapture& log, const std::string& text)
    {
        int found = 0;
        for (const auto& record : log.records()) {
            found += record.text == text;
        }
        return found;
    }

    OVTest::TempDir dir_;
    FakeSteam fake_;
    std::unique_ptr<platform::PlatformManager> manager_;
};

TEST_F(PyZUSteamTest, ADetachedObjectAnswersNeutralValuesSilently)
{
    OVTest::AppLogCapture log;
    ASSERT_EQ(run("steam = Orvane.zuSteam()"), "");
    const std::pair<const char*, const char*> cases[] = {
        {"steam.getSteamID()", "0L"},
        {"steam.getAppID()", "0"},
        {"steam.getPersonaName()", "''"},
        {"steam.getAuthSessionTicket()", "''"},
        {"steam.isSteamAvailable()", "False"},
        {"steam.isTicketValid()", "False"},
        {"steam.getFriendsList()", "[]"},
        {"steam.getUserRestrictions()", "None"},
        {"steam.replyToFriendMessage(0, 'hi')", "False"},
        {"steam.replyToFriendMessageByID(1, 'hi')", "False"},
        {"steam.setSteamWSAuthToken('t')", "None"},
        {"steam.endAuthSession()", "None"},
        {"(Orvane.STEAM_STATUS_OK, Orvane.STEAM_STATUS_FAILED, Orvane.STEAM_STATUS_CANCELED)", "(0, 1, 2)"},
        {"Orvane.ZUSteam.__name__", "'ZUSteam'"},
    };
    for (const auto& [expression, expected] : cases) {
        EXPECT_EQ(eval(expression), expected) << expression;
    }
    EXPECT_EQ(eval("steam.beginAuthSession('x')").rfind("SystemError", 0), 0u);
    EXPECT_EQ(eval("Orvane.ZUSteam()").rfind("SystemError", 0), 0u);
    EXPECT_TRUE(log.records().empty());
}

TEST_F(PyZUSteamTest, ArgumentsAreCheckedBeforeSteamIsCalled)
{
    publish(true);
    fake_.calls.clear();
    const std::pair<const char*, const char*> cases[] = {
        {"steam.setSteamWSAuthToken(1)", "TypeError: () argument 1 must be set to a string."},
        {"steam.beginAuthSession()", "TypeError: beginAuthSession() expects 1 argument of type OV::string"},
        {"steam.getSteamID(1)", "TypeError: getSteamID() takes no arguments."},
        {"steam.replyToFriendMessage(0)",
         "TypeError: replyToFriendMessage() expects 2 arguments of types int, OV::string"},
        {"steam.replyToFriendMessageByID('a', 'b')", "TypeError: () argument 1 must be set to a unsigned long"},
        {"steam.replyToFriendMessageByID(1)",
         "TypeError: replyToFriendMessageByID() expects 2 arguments of types uint64_t, OV::string"},
    };
    for (const auto& [expression, expected] : cases) {
        EXPECT_EQ(eval(expression), expected) << expression;
    }
    EXPECT_TRUE(fake_.calls.empty());
}

TEST_F(PyZUSteamTest, AppIdIsTheConfiguredOneUntilSteamRuns)
{
    publish(false);
    EXPECT_EQ(eval("steam.getAppID()"), std::to_string(configuredAppId()));
    EXPECT_EQ(eval("steam.getSteamID()"), "0L");
    steam()->init({});
    EXPECT_EQ(eval("steam.getAppID()"), "480");
    EXPECT_EQ(eval("steam.getSteamID()"), "76561198000000001L");
    EXPECT_EQ(eval("steam.getPersonaName()"), "'Captain'");
    EXPECT_EQ(eval("steam.isSteamAvailable()"), "True");
    fake_.steamId = 0;
    EXPECT_EQ(eval("steam.isSteamAvailable()"), "False");
}

TEST_F(PyZUSteamTest, ATicketBeforeTheStartFailsWithItsLine)
{
    publish(false);
    OVTest::AppLogCapture log;
    EXPECT_EQ(eval("steam.getAuthSessionTicket()"), "''");
    EXPECT_EQ(count(log, "Failed to get Steam auth ticket.\n"), 1);
    EXPECT_EQ(fake_.count("GetAuthSessionTicket 1024"), 0);
}

TEST_F(PyZUSteamTest, TicketsAreTheWholeBufferInHexAndReplaceThePreviousOne)
{
    publish(true);
    fake_.calls.clear();
    const std::string hex = eval("steam.getAuthSessionTicket()");
    ASSERT_EQ(hex.size(), 2048u + 2);
    EXPECT_EQ(hex.substr(0, 7), "'0102ab");
    EXPECT_EQ(hex.find_first_not_of('0', 7), hex.size() - 1) << "the tail is zeros";
    EXPECT_EQ(steam()->authTicket, 11u);
    EXPECT_EQ(eval("steam.isTicketValid()"), "False");

    // An answer queued before the next request is dispatched by it.
    steamworks::queueCallback(GetAuthSessionTicketResponse_t{11, k_EResultOK});
    EXPECT_EQ(eval("len(steam.getAuthSessionTicket())"), "2048");
    EXPECT_EQ(fake_.calls,
              (std::vector<std::string>{"GetAuthSessionTicket 1024", "SteamAPI_RunCallbacks", "CancelAuthTicket 11",
                                        "GetAuthSessionTicket 1024", "SteamAPI_RunCallbacks"}));
    EXPECT_EQ(eval("steam.isTicketValid()"), "True");
    EXPECT_EQ(eval("Orvane.zuSteam().isTicketValid()"), "True") << "every object shares the back-end";

    fake_.ticket.clear();
    OVTest::AppLogCapture log;
    EXPECT_EQ(eval("steam.getAuthSessionTicket()"), "''");
    EXPECT_EQ(count(log, "Failed to get Steam auth ticket.\n"), 1);
    EXPECT_EQ(eval("steam.isTicketValid()"), "False");
}

TEST_F(PyZUSteamTest, AuthSessionsUseTheTicketBytesAndTheOwnId)
{
    publish(true);
    fake_.calls.clear();
    EXPECT_EQ(eval("steam.beginAuthSession('abc')"), "None");
    fake_.beginAnswer = 2;
    EXPECT_EQ(eval("steam.beginAuthSession('abc')").rfind("SystemError", 0), 0u);
    EXPECT_EQ(eval("steam.endAuthSession()"), "None");
    EXPECT_EQ(fake_.calls,
              (std::vector<std::string>{"BeginAuthSession abc 76561198000000001",
                                        "BeginAuthSession abc 76561198000000001", "EndAuthSession 76561198000000001"}));
}

TEST_F(PyZUSteamTest, TheWebSessionTokenTakesUtf8Bytes)
{
    publish(true);
    EXPECT_EQ(eval("steam.setSteamWSAuthToken(u'\\u00e9t\\u00e9')"), "None");
    EXPECT_EQ(steam()->webSessionToken, "\xc3\xa9t\xc3\xa9");
}

TEST_F(PyZUSteamTest, FriendsAndRepliesUseTheEnumerationIndex)
{
    publish(true);
    fake_.friends = {{100, "Ann", 1}, {200, "Bo", 0}};
    EXPECT_EQ(eval("steam.getFriendsList()"), "[(0, 100L, 'Ann', 1), (1, 200L, 'Bo', 0)]");
    fake_.calls.clear();
    const std::pair<const char*, const char*> cases[] = {
        {"steam.replyToFriendMessage(2, 'x')", "False"},
        {"steam.replyToFriendMessage(-1, 'x')", "False"},
        {"steam.replyToFriendMessage(1, 'hi')", "True"},
        {"steam.replyToFriendMessageByID(300, 'yo')", "True"},
    };
    for (const auto& [expression, expected] : cases) {
        EXPECT_EQ(eval(expression), expected) << expression;
    }
    EXPECT_EQ(fake_.count("ReplyToFriendMessage 200 hi"), 1);
    EXPECT_EQ(fake_.count("ReplyToFriendMessage 300 yo"), 1);
    EXPECT_EQ(fake_.calls.size(), 5u) << "three counts and two replies";
    fake_.replyAnswer = false;
    EXPECT_EQ(eval("steam.replyToFriendMessageByID(300, 'yo')"), "False");
}

TEST_F(PyZUSteamTest, UserRestrictionsAreEightFlags)
{
    publish(true);
    EXPECT_EQ(eval("sorted(k for k, v in steam.getUserRestrictions().items() if v)"), "['none']");
    EXPECT_EQ(eval("len(steam.getUserRestrictions())"), "8");
    fake_.restrictions = 0x22;
    EXPECT_EQ(eval("sorted(k for k, v in steam.getUserRestrictions().items() if v)"), "['anyChat', 'gameInvites']");
    fake_.restrictions = 0x80;
    OVTest::AppLogCapture log;
    EXPECT_EQ(eval("sorted(k for k, v in steam.getUserRestrictions().items() if v)"), "[]");
    EXPECT_EQ(count(log, "GetUserRestrictions returns invalid value.\n"), 1);
}

TEST_F(PyZUSteamTest, AnObjectOutlivingItsManagerReadsAsDetached)
{
    publish(true);
    steam()->webSessionToken = "kept";
    manager_.reset();
    EXPECT_EQ(eval("steam.isTicketValid()"), "False");
    EXPECT_EQ(eval("steam.setSteamWSAuthToken('x')"), "None");
    EXPECT_EQ(eval("steam.getAppID()"), "0");
}

} // namespace
} // namespace zusteam
