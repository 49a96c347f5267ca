#include "platform/zusteam/zusteam.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cstdmf/tests/app_log_capture.h"
#include "cstdmf/tests/temp_dir.h"
#include "platform/platformmanager/platform_manager.h"
#include "platform/tests/fake_steam.h"

namespace zusteam {
namespace {

using testing::FakeSteam;

// What the back-end handed the client's services.
struct Shop {
    static inline std::vector<std::string> fetched;
    static void getUrlById(std::string& url, const std::string& id) { url = "https://shop/" + id + "/"; }
    static bool fetch(const std::string& url, const std::string& cookie)
    {
        fetched.push_back(url + " | " + cookie);
        return true;
    }
};

class ZUSteamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Logging::appLogger().setLevel(Logging::Level::Trace);
        Shop::fetched.clear();
        steam_.preInit({&platform::logCallback, &platform::criticalCallback});
    }

    bool start() { return steam_.init({&Shop::getUrlById, &Shop::fetch, nullptr}); }

    static int count(const OVTest::AppLogCapture& log, const std::string& text)
    {
        int found = 0;
        for (const auto& record : log.records()) {
            found += record.category == "Platform" && record.text == text;
        }
        return found;
    }

    FakeSteam fake_;
    ZUSteam steam_;
};

TEST_F(ZUSteamTest, StartsOnceRegistersItsListenersAndStopsOnce)
{
    EXPECT_TRUE(start());
    EXPECT_TRUE(start());
    EXPECT_EQ(fake_.calls,
              (std::vector<std::string>{"SteamAPI_Init", "SetWarningMessageHook", "SetListenForFriendsMessages true"}));
    EXPECT_EQ(steamworks::registeredCallbacks(), 3u);
    EXPECT_TRUE(steam_.isInitialised());

    steam_.update(0.016);
    EXPECT_EQ(fake_.count("SteamAPI_RunCallbacks"), 1);
    steam_.fini();
    steam_.fini();
    EXPECT_EQ(fake_.count("SteamAPI_Shutdown"), 1);
    steam_.update(0.016);
    EXPECT_EQ(fake_.count("SteamAPI_RunCallbacks"), 1);
    EXPECT_EQ(steamworks::registeredCallbacks(), 3u) << "listeners stay until the back-end goes";
}

TEST_F(ZUSteamTest, WithoutSteamNothingStartsAndTheManagerEndsTheStart)
{
    fake_.initAnswer = false;
    EXPECT_FALSE(start());
    steam_.update(0.016);
    EXPECT_EQ(fake_.calls, std::vector<std::string>{"SteamAPI_Init"});
    EXPECT_EQ(steamworks::registeredCallbacks(), 0u);

    EXPECT_EXIT(
        {
            steamworks::installKit(nullptr);
            platform::PlatformManager manager(platform::STEAM);
            ::setenv("SEACLIENT_RUNTIME_DIR", "/tmp", 1);
            manager.preInitCurrentPlatform(std::nullopt, u"zusteam-test");
            manager.initCurrentPlatform({});
        },
        ::testing::ExitedWithCode(255), "Could not initialize platform manager\\( PlatformType::STEAM \\)!");
}

TEST_F(ZUSteamTest, UpdateBeforeInitCallsNothing)
{
    steam_.update(0.016);
    EXPECT_TRUE(fake_.calls.empty());
}

TEST_F(ZUSteamTest, OnlySteamOverlayLinksAreHandled)
{
    const struct {
        const char* url;
        bool handled;
    } cases[] = {
        {"STEAM://OPENURL/x", true}, {"steam://openurl/", true},           {"steam://openurl", false}, {"", false},
        {"https://x/", false},       {"steam://openurl/https://a/", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(steam_.handlesUrl(c.url), c.handled) << c.url;
    }
    steam_.openUrl("steam://openurl/");
    EXPECT_TRUE(fake_.calls.empty()) << "no overlay before Steam runs";
    ASSERT_TRUE(start());
    fake_.calls.clear();
    steam_.openUrl("steam://openurl/");
    steam_.openUrl("STEAM://OPENURL/https://a/");
    steam_.openUrl("steam://");
    EXPECT_EQ(fake_.calls, (std::vector<std::string>{"ActivateGameOverlayToWebPage '' 1",
                                                     "ActivateGameOverlayToWebPage 'https://a/' 1"}));
}

TEST_F(ZUSteamTest, MicroTransactionAnswersReachTheShop)
{
    OVTest::AppLogCapture log;
    ASSERT_TRUE(start());
    fake_.steamId = 7;
    steam_.webSessionToken = "tok";
    steamworks::queueCallback(MicroTxnAuthorizationResponse_t{480, 42, 1});
    steamworks::queueCallback(MicroTxnAuthorizationResponse_t{480, 43, 0});
    steam_.update(0);
    steam_.webSessionToken.clear();
    steamworks::queueCallback(MicroTxnAuthorizationResponse_t{480, 44, 1});
    steam_.update(0);
    steam_.fini();
    steamworks::queueCallback(MicroTxnAuthorizationResponse_t{480, 45, 1});
    SteamAPI_RunCallbacks(); // an answer Steam delivers after the stop
    EXPECT_EQ(Shop::fetched, (std::vector<std::string>{
                                 "https://shop/shopInGameConfirmation/42/?steamuserid=7 | wsauth_token=tok",
                                 "https://shop/shopInGameCancellation/43/?steamuserid=7 | wsauth_token=tok",
                                 "https://shop/shopInGameConfirmation/44/?steamuserid=7 | wsauth_token=",
                                 "https://shop/shopInGameConfirmation/45/?steamuserid=0 | wsauth_token=",
                             }));
    EXPECT_EQ(count(log, "Got Callback Data m_bAuthorized:1, m_ulOrderID:42, m_unAppID:480\n"), 1);
}

TEST_F(ZUSteamTest, WithoutTheUrlServicesTheShopIsNotTold)
{
    ASSERT_TRUE(steam_.init({}));
    steamworks::queueCallback(MicroTxnAuthorizationResponse_t{480, 42, 1});
    steam_.update(0);
    EXPECT_TRUE(Shop::fetched.empty());
}

TEST_F(ZUSteamTest, TicketAnswersAndChatMessagesOnlyChangeStateAndLog)
{
    OVTest::AppLogCapture log;
    ASSERT_TRUE(start());
    steamworks::queueCallback(GetAuthSessionTicketResponse_t{99, k_EResultOK});
    steam_.update(0);
    EXPECT_TRUE(steam_.ticketValid);
    steamworks::queueCallback(GetAuthSessionTicketResponse_t{99, 2});
    steamworks::queueCallback(GameConnectedFriendChatMsg_t{12345, 6});
    steam_.update(0);
    EXPECT_FALSE(steam_.ticketValid);
    EXPECT_EQ(count(log, "Received Steam message id 6 from 12345\n"), 1);
    steam_.ticketValid = true;
    steam_.fini();
    EXPECT_FALSE(steam_.ticketValid);
}

TEST_F(ZUSteamTest, SteamWarningsPassAtTheirSeverity)
{
    OVTest::AppLogCapture log;
    ASSERT_TRUE(start());
    ASSERT_NE(fake_.warningHook, nullptr);
    fake_.warningHook(1, "a warning\n");
    const auto records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, Logging::Level::Debug);
    EXPECT_EQ(records[0].text, "a warning\n");
}

TEST_F(ZUSteamTest, WithoutALogSinkNoHookIsInstalledAndNothingIsLogged)
{
    steam_.preInit({});
    OVTest::AppLogCapture log;
    ASSERT_TRUE(start());
    EXPECT_EQ(fake_.count("SetWarningMessageHook"), 0);
    fake_.friendCount = -1;
    EXPECT_TRUE(steam_.getFriendsList().empty());
    EXPECT_TRUE(log.records().empty());
}

TEST_F(ZUSteamTest, LanguageIsTheSteamNameOnceStarted)
{
    EXPECT_EQ(steam_.getLanguage().kind, platform::PlatformLanguage::SteamLanguage);
    EXPECT_EQ(steam_.getLanguage().value, "");
    ASSERT_TRUE(start());
    EXPECT_EQ(steam_.getLanguage().value, "english");
    fake_.language = std::string(256, 'x');
    EXPECT_EQ(steam_.getLanguage().value, "");
}

TEST_F(ZUSteamTest, StatisticsAreRequestedOnceWhenTheRequirementsHold)
{
    OVTest::AppLogCapture log;
    ZUSteamStats* early = steam_.getStats();
    EXPECT_EQ(count(log, "Steam is not initialized\n"), 1);
    EXPECT_EQ(count(log, "ZUSteamStats::requestCurrentStats: Requirements are not met\n"), 1);
    ASSERT_TRUE(start());
    EXPECT_EQ(steam_.getStats(), early);
    EXPECT_EQ(fake_.count("RequestCurrentStats"), 0) << "the handle asks only when it is made";

    ZUSteam other;
    ASSERT_TRUE(other.init({}));
    other.getStats();
    other.getStats();
    EXPECT_EQ(fake_.count("RequestCurrentStats"), 1);

    fake_.loggedOn = false;
    EXPECT_FALSE(early->checkRequirements());
    EXPECT_EQ(count(log, "Steam user is not logged in\n"), 1);
    fake_.interfaces = false;
    EXPECT_FALSE(early->checkRequirements());
    EXPECT_EQ(count(log, "Could not get Steam API\n"), 1);
}

TEST_F(ZUSteamTest, FriendsAreListedInOrder)
{
    OVTest::AppLogCapture log;
    EXPECT_TRUE(steam_.getFriendsList().empty());
    ASSERT_TRUE(start());
    fake_.friends = {{100, "Ann", 1}, {200, "Bo", 0}};
    const auto list = steam_.getFriendsList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].steamId, 200u);
    EXPECT_EQ(list[1].personaName, "Bo");
    EXPECT_EQ(list[1].index, 1);
    EXPECT_EQ(list[0].personaState, 1);
    EXPECT_EQ(fake_.count("GetFriendCount 4"), 1);

    fake_.friendCount = -1;
    EXPECT_TRUE(steam_.getFriendsList().empty());
    EXPECT_EQ(count(log, "GetFriendCount returned -1, the current user is not logged in.\n"), 1);
}

} // namespace
} // namespace zusteam
