#include "platform/zueos/zu_epic_store.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cstdmf/tests/app_log_capture.h"
#include "cstdmf/tests/temp_dir.h"
#include "platform/platformmanager/platform_manager.h"
#include "platform/tests/fake_eos.h"

namespace zueos {
namespace {

using testing::FakeEos;

struct RecordingHandler final : ZUEpicStore::ICallbackHandler {
    explicit RecordingHandler(std::vector<std::string>& answers) : answers(answers) {}
    void onLogin(int status, const std::string& id) override
    {
        answers.push_back("login " + std::to_string(status) + " '" + id + "'");
    }
    void onLogout(int status) override { answers.push_back("logout " + std::to_string(status)); }
    void onQueryOffers(int status, const std::string& offers) override
    {
        answers.push_back("offers " + std::to_string(status) + " " + offers);
    }
    void onCheckout(int status, const std::string& id) override
    {
        answers.push_back("checkout " + std::to_string(status) + " '" + id + "'");
    }
    std::vector<std::string>& answers;
};

class ZUEpicStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SEACLIENT_RUNTIME_DIR", dir_.file("run").c_str(), 1);
        Logging::appLogger().setLevel(Logging::Level::Trace);
        setLauncher("captain", "refresh-me", "de-DE");
    }
    void TearDown() override
    {
        manager_.reset();
        for (const char* name : {"EGS_USER_NAME", "EGS_REFRESH_TOKEN", "EGS_LOCALE", "SEACLIENT_RUNTIME_DIR"}) {
            ::unsetenv(name);
        }
    }

    static void setLauncher(const char* user, const char* token, const char* locale)
    {
        ::setenv("EGS_USER_NAME", user, 1);
        ::setenv("EGS_REFRESH_TOKEN", token, 1);
        ::setenv("EGS_LOCALE", locale, 1);
    }

    ZUEpicStore& start(bool withHandler = true)
    {
        manager_ = std::make_unique<platform::PlatformManager>(platform::EPIC_STORE);
        manager_->preInitCurrentPlatform(std::nullopt, u"epic-test");
        manager_->initCurrentPlatform({});
        ZUEpicStore& store = *manager_->backend<ZUEpicStore>();
        if (withHandler) {
            store.setCallbackHandler(std::make_unique<RecordingHandler>(answers_));
        }
        return store;
    }
    void tick() { manager_->current()->update(0.016); }
    // Signed in, with a product user.
    ZUEpicStore& signedIn()
    {
        ZUEpicStore& store = start();
        store.logIn();
        tick();
        EXPECT_EQ(store.fetchAuthToken().status, 0);
        tick(); // the product user signs in
        tick(); // its queries complete
        answers_.clear();
        return store;
    }

    static std::vector<std::string> lines(const OVTest::AppLogCapture& log, Logging::Level level)
    {
        std::vector<std::string> found;
        for (const auto& record : log.records()) {
            if (record.category == "EpicStore" && record.level == level) {
                found.push_back(record.text);
            }
        }
        return found;
    }

    OVTest::TempDir dir_;
    FakeEos fake_;
    std::vector<std::string> answers_;
    std::unique_ptr<platform::PlatformManager> manager_;
};

TEST_F(ZUEpicStoreTest, TheLaunchersVariablesSelectTheRefreshTokenFlow)
{
    OVTest::AppLogCapture log;
    ZUEpicStore& store = start();
    EXPECT_EQ(fake_.calls,
              (std::vector<std::string>{"EOS_Initialize seaclient 0.0.1", "EOS_Logging_SetLogLevel 2147483647 300"}));
    EXPECT_EQ(lines(log, Logging::Level::Info),
              (std::vector<std::string>{"EpicStore SDK initialized\n", "RefreshToken login flow selected\n",
                                        "Epic Store platform successfully created\n"}));
    for (const char* name : {"EGS_USER_NAME", "EGS_REFRESH_TOKEN", "EGS_LOCALE"}) {
        ASSERT_NE(std::getenv(name), nullptr);
        EXPECT_STREQ(std::getenv(name), "") << name;
    }
    EXPECT_EQ(store.getLanguage().kind, platform::PlatformLanguage::Locale);
    EXPECT_EQ(store.getLanguage().value, "de-DE");
    EXPECT_EQ(store.getUserName(), "captain");
    store.logIn();
    EXPECT_EQ(fake_.count("EOS_Auth_Login refresh-me 5"), 1);
}

TEST_F(ZUEpicStoreTest, AMissingVariableSelectsNoFlowAndSignInIsFatal)
{
    ::unsetenv("EGS_LOCALE");
    OVTest::AppLogCapture log;
    ZUEpicStore& store = start();
    EXPECT_EQ(lines(log, Logging::Level::Error), std::vector<std::string>{"No login flow selected\n"});
    EXPECT_EQ(store.getLanguage().kind, platform::PlatformLanguage::None);
    EXPECT_STREQ(std::getenv("EGS_USER_NAME"), "captain") << "nothing taken, nothing emptied";
    EXPECT_EXIT(store.logIn(), ::testing::ExitedWithCode(255), "Unspecified login flow");
}

TEST_F(ZUEpicStoreTest, WithoutTheSdkTheStartEnds)
{
    EXPECT_EXIT(
        {
            eos::installKit(nullptr);
            platform::PlatformManager manager(platform::EPIC_STORE);
            manager.preInitCurrentPlatform(std::nullopt, u"epic-test-exit");
        },
        ::testing::ExitedWithCode(255), "EpicStore SDK initialization failed with error: 'EOS_NotConfigured'");
}

TEST_F(ZUEpicStoreTest, SdkLinesReachTheLogAtTheirLevel)
{
    start();
    ASSERT_NE(fake_.logCallback, nullptr);
    const struct {
        int32_t sdk;
        Logging::Level level;
    } cases[] = {{100, Logging::Level::Critical}, {200, Logging::Level::Error}, {300, Logging::Level::Warning},
                 {400, Logging::Level::Info},     {500, Logging::Level::Trace}, {600, Logging::Level::Trace}};
    for (const auto& c : cases) {
        OVTest::AppLogCapture log;
        const EOS_LogMessage message{"LogEOS", "a line", c.sdk};
        fake_.logCallback(&message);
        EXPECT_EQ(lines(log, c.level), std::vector<std::string>{"a line\n"}) << c.sdk;
    }
    OVTest::AppLogCapture log;
    const EOS_LogMessage off{"LogEOS", "dropped", 0};
    fake_.logCallback(&off);
    EXPECT_TRUE(log.records().empty());
}

TEST_F(ZUEpicStoreTest, SignInAndOutAnswerTheHandlerInsideTheTick)
{
    OVTest::AppLogCapture log;
    ZUEpicStore& store = start();
    store.logIn();
    EXPECT_TRUE(answers_.empty());
    tick();
    EXPECT_EQ(answers_, std::vector<std::string>{"login 0 '0123456789abcdef0123456789abcdef'"});
    EXPECT_EQ(store.getEpicAccountId(), "0123456789abcdef0123456789abcdef");
    store.logOut();
    tick();
    EXPECT_EQ(answers_.back(), "logout 0");
    EXPECT_EQ(store.getEpicAccountId(), "");

    fake_.loginResult = EOS_InvalidCredentials;
    store.logIn();
    tick();
    EXPECT_EQ(answers_.back(), "login 1 ''");
    fake_.loginResult = EOS_Success;
    fake_.accountIdResult = EOS_InvalidParameters;
    store.logIn();
    tick();
    EXPECT_EQ(answers_.back(), "login 1 ''");
    fake_.logoutResult = EOS_InvalidUser;
    store.logOut();
    tick();
    EXPECT_EQ(answers_.back(), "logout 1");
    EXPECT_EQ(lines(log, Logging::Level::Error),
              (std::vector<std::string>{"Login failed with error 'EOS_InvalidCredentials'\n",
                                        "Unable to retrive EpicAccountId for current user with error "
                                        "'EOS_InvalidParameters'\n"}));
}

TEST_F(ZUEpicStoreTest, OffersBecomeOneEscapedJsonText)
{
    ZUEpicStore& store = start();
    store.queryOffers();
    tick();
    EXPECT_EQ(answers_.back(), "offers 0 { \"offers\": [ ] }");

    const FakeEos::Offer plain = FakeEos::Offer::plain("o1", "Cruiser");
    FakeEos::Offer bundle{"o2", "The \"Big\" \\ bundle\n",       "EUR", 100, 200, 50, 1700000000, false,
                          -1,   {{"i1", "Flag"}, {"i2", "Camo"}}};
    fake_.offers = {plain, bundle};
    store.queryOffers();
    tick();
    EXPECT_EQ(answers_.back(),
              "offers 0 { \"offers\": ["
              "{ \"offerId\": \"o1\",\"title\": \"Cruiser\", \"currencyCode\": \"USD\",\"currentPrice\": \"499\","
              "\"originalPrice\": \"999\",\"discountPercentage\": \"50\",\"expirationTimestamp\": \"-1\","
              "\"bAvailableForPurchase\": \"1\",\"purchaseLimit\": \"1\", \"items\":[]} ,"
              "{ \"offerId\": \"o2\",\"title\": \"The \\\"Big\\\" \\\\ bundle\\n\", \"currencyCode\": \"EUR\","
              "\"currentPrice\": \"100\",\"originalPrice\": \"200\",\"discountPercentage\": \"50\","
              "\"expirationTimestamp\": \"1700000000\",\"bAvailableForPurchase\": \"0\",\"purchaseLimit\": \"-1\","
              " \"items\":[{ \"itemId\": \"i1\", \"title\": \"Flag\"} ,{ \"itemId\": \"i2\", \"title\": \"Camo\"} ]} "
              " ] }");
    EXPECT_EQ(fake_.copiesHeld, 0);
}

TEST_F(ZUEpicStoreTest, AFailingCopyReportsAnEmptyObject)
{
    OVTest::AppLogCapture log;
    ZUEpicStore& store = start();
    fake_.offers = {FakeEos::Offer::plain("o1", "A"), FakeEos::Offer::plain("o2", "B")};
    fake_.failingOfferCopy = 1;
    store.queryOffers();
    tick();
    EXPECT_EQ(answers_.back(), "offers 1 {}");
    EXPECT_EQ(fake_.copiesHeld, 0);
    fake_.offersResult = EOS_NoConnection;
    store.queryOffers();
    tick();
    EXPECT_EQ(answers_.back(), "offers 1 {}");
    EXPECT_EQ(lines(log, Logging::Level::Error),
              (std::vector<std::string>{"CopyOffer failed with error: 'EOS_NotFound' \n",
                                        "QueryOffers failed with error: 'EOS_NoConnection' \n"}));
}

TEST_F(ZUEpicStoreTest, CheckoutsAreBoughtCancelledOrFailed)
{
    ZUEpicStore& store = start();
    const struct {
        EOS_EResult result;
        const char* answer;
    } cases[] = {
        {EOS_Success, "checkout 0 'tx-1'"}, {EOS_Canceled, "checkout 2 ''"}, {EOS_NoConnection, "checkout 1 ''"}};
    for (const auto& c : cases) {
        fake_.checkoutResult = c.result;
        store.checkout("o1");
        tick();
        EXPECT_EQ(answers_.back(), c.answer) << c.result;
    }
    EXPECT_EQ(fake_.count("EOS_Ecom_Checkout o1"), 3);
}

TEST_F(ZUEpicStoreTest, CheckoutWithoutAHandlerLogsNothing)
{
    ZUEpicStore& store = start(false);
    store.checkout("o1");
    OVTest::AppLogCapture log;
    tick();
    EXPECT_TRUE(log.records().empty());
}

TEST_F(ZUEpicStoreTest, TheProductUserSignsInAndQueriesItsData)
{
    OVTest::AppLogCapture log;
    ZUEpicStore& store = start();
    store.logIn();
    tick();
    fake_.connectResult = EOS_InvalidUser; // no product user yet: one is made
    const ZUEpicStore::AuthToken token = store.fetchAuthToken();
    EXPECT_EQ(token.status, 0);
    EXPECT_EQ(token.token, "access-token");
    tick();
    tick();
    tick();
    EXPECT_EQ(fake_.count("EOS_Connect_Login access-token"), 1);
    EXPECT_EQ(fake_.count("EOS_Connect_CreateUser"), 1);
    EXPECT_EQ(fake_.count("EOS_Achievements_QueryDefinitions"), 1);
    EXPECT_EQ(fake_.count("EOS_Stats_QueryStats"), 1);
    EXPECT_TRUE(store.checkRequirements());
    EXPECT_EQ(lines(log, Logging::Level::Notice),
              (std::vector<std::string>{"Achievements definitions quering completed successfully\n",
                                        "Player achievements quering completed successfully\n",
                                        "Stats quering completed successfully\n"}));

    fake_.tokenResult = EOS_InvalidUser;
    EXPECT_EQ(store.fetchAuthToken().status, 1);
}

TEST_F(ZUEpicStoreTest, UnmetRequirementsLogTheirLineThenTheOperations)
{
    ZUEpicStore& store = start();
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { EXPECT_FALSE(store.unlockAchievement("a")); },
         "ZUEpicStore::unlockAchievement: Requirements are not met\n"},
        {[&] { EXPECT_EQ(store.getAchievement("a"), std::pair(false, false)); },
         "ZUEpicStore::getAchievement: Requirements are not met\n"},
        {[&] { EXPECT_FALSE(store.ingestStat("s", 1)); }, "ZUEpicStore::ingestStat: Requirements are not met\n"},
        {[&] { EXPECT_EQ(store.getStat("s"), std::nullopt); }, "ZUEpicStore::getStat: Requirements are not met\n"},
    };
    for (const auto& [operation, line] : cases) {
        OVTest::AppLogCapture log;
        operation();
        EXPECT_EQ(lines(log, Logging::Level::Error),
                  (std::vector<std::string>{"Epic Store user is not logged in\n", line}));
    }
    store.logIn();
    tick();
    OVTest::AppLogCapture log;
    EXPECT_FALSE(store.checkRequirements());
    EXPECT_EQ(lines(log, Logging::Level::Error), std::vector<std::string>{"Epic store product user id is not valid\n"});
}

TEST_F(ZUEpicStoreTest, AchievementsReadTheCache)
{
    ZUEpicStore& store = signedIn();
    fake_.achievements = {{"locked", -1}, {"won", 1700000000}};
    EXPECT_EQ(store.getAchievement("locked"), std::pair(true, false));
    EXPECT_EQ(store.getAchievement("won"), std::pair(true, true));
    OVTest::AppLogCapture log;
    EXPECT_EQ(store.getAchievement("unknown"), std::pair(false, false));
    EXPECT_EQ(lines(log, Logging::Level::Error),
              std::vector<std::string>{
                  "ZUEpicStore::getAchievement: cannot get achievement 'unknown' with error 'EOS_NotFound'\n"});
    fake_.calls.clear();
    EXPECT_TRUE(store.unlockAchievement("won"));
    tick();
    EXPECT_EQ(fake_.calls, (std::vector<std::string>{"EOS_Achievements_UnlockAchievements won",
                                                     "EOS_Achievements_QueryPlayerAchievements"}));
}

TEST_F(ZUEpicStoreTest, StatisticsKeepTheirCachedValueUntilTheNextSignIn)
{
    fake_.serverStats = {{"kills", 3}};
    ZUEpicStore& store = signedIn();
    EXPECT_EQ(store.getStat("kills"), 3);
    EXPECT_TRUE(store.ingestStat("kills", 2));
    tick();
    EXPECT_EQ(fake_.count("EOS_Stats_IngestStat kills 2"), 1);
    EXPECT_EQ(fake_.count("EOS_Stats_QueryStats"), 1) << "ingesting does not read the statistics again";
    EXPECT_EQ(store.getStat("kills"), 3);
    store.fetchAuthToken();
    tick();
    tick();
    EXPECT_EQ(store.getStat("kills"), 5);
    EXPECT_EQ(store.getStat("deaths"), std::nullopt);
}

TEST_F(ZUEpicStoreTest, AfterFiniEveryOperationIsRefused)
{
    ZUEpicStore& store = signedIn();
    store.logIn(); // answered after the end, if at all
    store.fini();
    EXPECT_EQ(fake_.count("EOS_Platform_Release"), 1);
    EXPECT_EQ(fake_.count("EOS_Shutdown"), 1);
    EXPECT_FALSE(store.isInitialised());
    EXPECT_EQ(store.callbackHandler(), nullptr);
    fake_.calls.clear();
    store.logIn();
    store.queryOffers();
    store.checkout("o1");
    EXPECT_EQ(store.fetchAuthToken().status, 1);
    EXPECT_FALSE(store.unlockAchievement("a"));
    tick();
    EXPECT_TRUE(fake_.calls.empty());
    EXPECT_TRUE(answers_.empty());
}

} // namespace
} // namespace zueos
