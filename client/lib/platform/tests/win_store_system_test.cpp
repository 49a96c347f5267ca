#include "platform/zuwinstore/win_store_system.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appmodel/app_model.h"
#include "cstdmf/tests/app_log_capture.h"
#include "cstdmf/tests/temp_dir.h"
#include "platform/platformmanager/platform_manager.h"
#include "platform/tests/fake_stelmar/fake_stelmar.h"
#include "platform/zuwinstore/stelmar.h"
#include "resmgr/binary_block.h"
#include "resmgr/xml_section.h"

namespace {

// The game window, recorded.
struct FakeWindow final : platform::PlatformWindow {
    void* handle() override { return this; }
    void enableInput(bool enabled) override { inputEnabled = enabled; }
    void addFocusListener(const FocusListener& listener) override { listeners.push_back(listener); }
    void removeFocusListener(const FocusListener& listener) override { std::erase(listeners, listener); }
    void bringToFront() override { ++broughtToFront; }
    bool setForeground() override
    {
        ++foregroundAttempts;
        return refuseForeground-- <= 0;
    }
    void focus(bool focused)
    {
        for (const auto& listener : std::vector<FocusListener>(listeners)) {
            listener.function(listener.userData, this, focused);
        }
    }

    bool inputEnabled = true;
    std::vector<FocusListener> listeners;
    int broughtToFront = 0;
    int foregroundAttempts = 0;
    int refuseForeground = 0;
};

// What the script layer would have received.
struct RecordingHandler final : WinStoreSystem::IResponseHandler {
    explicit RecordingHandler(std::vector<std::string>& answers) : answers(answers) {}
    void onGenerateWinStoreIdKey(uint32_t status, int32_t value, const std::string& text) override
    {
        answers.push_back("idKey " + std::to_string(status) + " " + std::to_string(value) + " " + text);
    }
    void onPurchaseProduct(int32_t status) override { answers.push_back("purchase " + std::to_string(status)); }
    void onProductList(int32_t status, const std::vector<std::string>& products) override
    {
        std::string line = "products " + std::to_string(status);
        for (const auto& p : products) {
            line += " " + p;
        }
        answers.push_back(line);
    }
    void onSendReceipt(uint32_t status, int32_t value, const std::string& a, const std::string& b) override
    {
        answers.push_back("receipt " + std::to_string(status) + " " + std::to_string(value) + " " + a + " " + b);
    }
    void onMatchUsers(bool matched) override { answers.push_back(matched ? "match true" : "match false"); }
    std::vector<std::string>& answers;
};

struct RecordingSignIn final : WinStoreSystem::ISignInCallback {
    explicit RecordingSignIn(std::vector<std::string>& answers) : answers(answers) {}
    void onSignIn(const WinStoreSystem::SignInResult& r) override
    {
        answers.push_back("signIn " + std::to_string(r.status) + " '" + r.authToken + "' '" + r.user + "'");
    }
    std::vector<std::string>& answers;
};

struct RecordingSignOut final : WinStoreSystem::ISignOutCallback {
    explicit RecordingSignOut(std::vector<std::string>& answers) : answers(answers) {}
    void onSignOut(int32_t status) override { answers.push_back("signOut " + std::to_string(status)); }
    std::vector<std::string>& answers;
};

class WinStoreSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SEACLIENT_RUNTIME_DIR", dir_.file("run").c_str(), 1);
        Logging::appLogger().setLevel(Logging::Level::Trace);
        stelmar::useLibrary(FAKE_STELMAR_DIR "/Stelmar.dll");
        fake().reset();
        AppModel::testing::setPackageName(u"Quenlo.Seaclient_1.0_x64");
    }
    void TearDown() override
    {
        manager_.reset();
        AppModel::testing::setPackageName(std::nullopt);
        AppModel::testing::setResult(std::nullopt);
        ::unsetenv("SEACLIENT_RUNTIME_DIR");
    }

    static FakeStelmar& fake() { return *fakeStelmar(); }

    WinStoreSystem& start(const std::string& config = "<root/>")
    {
        manager_ = std::make_unique<platform::PlatformManager>(platform::WINSTORE);
        manager_->preInitCurrentPlatform(std::nullopt, u"winstore-test");
        manager_->initCurrentPlatform({});
        const DataSectionPtr section =
            XMLSection::createFromBinary("root", BinaryPtr(new BinaryBlock(config.data(), config.size())));
        manager_->postInitCurrentPlatform({section, &window_, &window_});
        WinStoreSystem& system = *manager_->backend<WinStoreSystem>();
        system.responseHandler = std::make_unique<RecordingHandler>(answers_);
        return system;
    }
    // One tick of the back-end.
    void tick() { manager_->current()->update(0.016); }

    static int count(const OVTest::AppLogCapture& log, Logging::Level level, const std::string& text)
    {
        int found = 0;
        for (const auto& record : log.records()) {
            found += record.category == "WinStore" && record.level == level && record.text == text;
        }
        return found;
    }
    static int errors(const OVTest::AppLogCapture& log)
    {
        const auto records = log.records();
        return int(std::count_if(records.begin(), records.end(),
                                 [](const auto& r) { return r.level >= Logging::Level::Error; }));
    }

    OVTest::TempDir dir_;
    FakeWindow window_;
    std::vector<std::string> answers_;
    std::unique_ptr<platform::PlatformManager> manager_;
};

TEST_F(WinStoreSystemTest, WithoutAPackageTheBackEndStaysInert)
{
    AppModel::testing::setPackageName(std::nullopt);
    OVTest::AppLogCapture log;
    WinStoreSystem system;
    system.preInit({});
    EXPECT_FALSE(system.init({}));
    EXPECT_FALSE(platform::PlatformManager(platform::BUILD).runsPackagedStore());
    system.postInit({nullptr, &window_, &window_});
    system.update(0.016);
    system.modalBlock();
    EXPECT_TRUE(fake().calls.empty());
    EXPECT_TRUE(window_.listeners.empty());
    EXPECT_EQ(count(log, Logging::Level::Info, "Running as a native desktop application\n"), 1);
    EXPECT_EQ(errors(log), 0);

    system.responseHandler = std::make_unique<RecordingHandler>(answers_);
    system.getProductList();
    EXPECT_EQ(answers_, std::vector<std::string>{"products 4"});

    EXPECT_EXIT(
        {
            platform::PlatformManager manager(platform::WINSTORE);
            manager.preInitCurrentPlatform(std::nullopt, u"winstore-test-exit");
            manager.initCurrentPlatform({});
        },
        ::testing::ExitedWithCode(255), "Could not initialize platform manager\\( PlatformType::WINSTORE \\)!");
}

TEST_F(WinStoreSystemTest, PackageQueryFailuresAreLoggedAndLeaveADesktopClient)
{
    const struct {
        uint32_t code;
        const char* line;
    } cases[] = {
        {122, "WinStoreSystem::init: GetCurrentPackageFullName failed with error 122: ERROR_INSUFFICIENT_BUFFER\n"},
        {5, "WinStoreSystem::init: GetCurrentPackageFullName failed with error 5\n"},
    };
    for (const auto& c : cases) {
        AppModel::testing::setResult(c.code);
        OVTest::AppLogCapture log;
        WinStoreSystem system;
        system.preInit({});
        EXPECT_FALSE(system.packaged);
        EXPECT_EQ(count(log, Logging::Level::Error, c.line), 1) << c.code;
    }
}

TEST_F(WinStoreSystemTest, APackagedStartPreparesTheBridgeAndPrecaches)
{
    OVTest::AppLogCapture log;
    start();
    EXPECT_TRUE(manager_->runsPackagedStore());
    EXPECT_EQ(count(log, Logging::Level::Info, "Running as a UWP package \"Quenlo.Seaclient_1.0_x64\"\n"), 1);
    EXPECT_EQ(fake().calls, (std::vector<std::string>{
                                "UWP_Init", "UWP_Login_Init", "UWP_InitStoreContext window",
                                "UWP_SetAppConnectionProtocol com.quenlo.launcher.appservice CommunicationService",
                                "UWP_FetchStoreProducts ctx"}));
    EXPECT_EQ(count(log, Logging::Level::Info, "Products precaching...\n"), 1);
    fake().calls.clear();
    tick();
    EXPECT_EQ(fake().calls, (std::vector<std::string>{"UWP_Update", "UWP_UpdateIAPStore ctx"}));
}

TEST_F(WinStoreSystemTest, TheConfigurationNamesTheLauncherService)
{
    start(
        "<root><platformParameters><msStore><uwpShell><appService>Svc</appService><protocol>p.q</protocol>"
        "</uwpShell></msStore></platformParameters></root>");
    EXPECT_EQ(fake().count("UWP_SetAppConnectionProtocol p.q Svc"), 1);
}

TEST_F(WinStoreSystemTest, AProductListRequestDuringThePrecacheIsAnsweredOnceByTheFetch)
{
    WinStoreSystem& system = start();
    system.getProductList();
    system.getProductList();
    EXPECT_TRUE(answers_.empty());
    static const char16_t* const ids[] = {u"sku.a", u"sku.b"};
    static const UwpProductList list{ids, 2};
    fake().pending.push_back([] { fake().products(0, &list); });
    EXPECT_TRUE(answers_.empty()) << "nothing arrives outside the pump";
    tick();
    EXPECT_EQ(answers_, std::vector<std::string>{"products 0 sku.a sku.b"});
    EXPECT_EQ(fake().deliveredFrom, std::vector<std::string>{"UWP_Update"});
    system.getProductList();
    EXPECT_EQ(answers_.back(), "products 0 sku.a sku.b");
    EXPECT_EQ(answers_.size(), 2u);
}

TEST_F(WinStoreSystemTest, AFailedFetchAnswersWithTheBridgeStatusThenWithFour)
{
    OVTest::AppLogCapture log;
    WinStoreSystem& system = start();
    system.getProductList();
    static const UwpProductList list{nullptr, 3};
    fake().pending.push_back([] { fake().products(7, &list); });
    tick();
    EXPECT_EQ(answers_, std::vector<std::string>{"products 7"});
    EXPECT_EQ(count(log, Logging::Level::Info, "Windows Store provides 3 products\n"), 1);
    EXPECT_EQ(count(log, Logging::Level::Error, "Fetch WinStore product list failed with message \"store error 7\"\n"),
              1);
    system.getProductList();
    EXPECT_EQ(answers_.back(), "products 4");
}

TEST_F(WinStoreSystemTest, AFetchThatDoesNotStartFailsAtOnce)
{
    fake().fetchResult = 9;
    OVTest::AppLogCapture log;
    WinStoreSystem& system = start();
    EXPECT_EQ(count(log, Logging::Level::Error, "UWP_FetchStoreProducts failed with error 9\n"), 1);
    EXPECT_EQ(system.precacheState(), WinStoreSystem::PrecacheState::Failed);
    system.getProductList();
    EXPECT_EQ(answers_, std::vector<std::string>{"products 4"});
}

TEST_F(WinStoreSystemTest, PurchasesBlockOnlyWhenStartedAndMapTheirStatus)
{
    OVTest::AppLogCapture log;
    WinStoreSystem& system = start();
    fake().purchaseResult = 3;
    EXPECT_EQ(system.purchaseProduct("sku.a"), 3u);
    EXPECT_TRUE(window_.inputEnabled);
    EXPECT_EQ(count(log, Logging::Level::Info, "service 'initWinStoreTransaction': 3\n"), 1);
    EXPECT_EQ(fake().count("UWP_SetLocalizedString IDS_MODAL_WAITING_AUTHORIZATION IDS_MODAL_WAITING_AUTHORIZATION"),
              1);

    fake().purchaseResult = 0;
    const struct {
        int32_t status;
        const char* answer;
        const char* description;
    } cases[] = {
        {0, "purchase 0", nullptr},
        {13, "purchase 13", "store error 13"},
        {14, "purchase 14", "store error 4"},
        {15, "purchase 8", "store error 4"},
    };
    for (const auto& c : cases) {
        OVTest::AppLogCapture each;
        EXPECT_EQ(system.purchaseProduct("sku.a"), 0u);
        EXPECT_FALSE(window_.inputEnabled);
        const int32_t status = c.status;
        fake().pending.push_back([status] { fake().purchase(status); });
        tick();
        EXPECT_TRUE(window_.inputEnabled);
        EXPECT_EQ(answers_.back(), c.answer);
        if (c.description) {
            EXPECT_EQ(count(each, Logging::Level::Error,
                            std::string("Purchase failed with message \"") + c.description + "\"\n"),
                      1)
                << c.status;
        } else {
            EXPECT_EQ(count(each, Logging::Level::Info, "Purchase succeed\n"), 1);
        }
    }
}

TEST_F(WinStoreSystemTest, OneUnblockEndsEveryBlockAndTheForegroundFollows)
{
    WinStoreSystem& system = start();
    std::vector<std::string> accounts;
    system.signIn(std::make_unique<RecordingSignIn>(accounts), "hint");
    system.purchaseProduct("sku.a");
    EXPECT_EQ(window_.listeners.size(), 2u);
    EXPECT_FALSE(window_.inputEnabled);
    fake().calls.clear();
    window_.focus(true);
    window_.focus(false);
    EXPECT_EQ(fake().count("UWP_ShowUI ''"), 2) << "each listener entry shows the dialog again";

    static const UwpTokenResponse response{UWP_ACCOUNT_SUCCESS, 0, nullptr, nullptr, nullptr, 0, 0, nullptr};
    fake().pending.push_back([] { fake().token(&response); });
    tick();
    EXPECT_EQ(accounts, std::vector<std::string>{"signIn 0 '' ''"});
    EXPECT_TRUE(window_.listeners.empty());
    EXPECT_TRUE(window_.inputEnabled);
    EXPECT_EQ(system.foregroundCountdown(), WinStoreSystem::kForegroundDelay) << "armed inside the pump";

    for (int i = 0; i < 20; ++i) {
        tick();
    }
    system.modalUnblock(true); // armed again: starts over
    for (int i = 0; i < 34; ++i) {
        tick();
    }
    EXPECT_EQ(window_.foregroundAttempts, 0);
    window_.refuseForeground = 2;
    tick();
    tick();
    tick();
    tick();
    EXPECT_EQ(window_.foregroundAttempts, 3) << "a refused attempt is retried on the next tick";
    EXPECT_EQ(window_.broughtToFront, 3);
    EXPECT_EQ(system.foregroundCountdown(), 0);
}

TEST_F(WinStoreSystemTest, AccountAnswersReachTheirPendingRequestOnly)
{
    OVTest::AppLogCapture log;
    WinStoreSystem& system = start();
    std::vector<std::string> first;
    std::vector<std::string> second;
    system.signIn(std::make_unique<RecordingSignIn>(first), "a");
    system.signIn(std::make_unique<RecordingSignIn>(second), "b");
    static const UwpTokenResponse response{UWP_ACCOUNT_SUCCESS, 0, u"tok", nullptr, u"user", 0, 0x55, u"oops"};
    fake().pending.push_back([] { fake().token(&response); });
    fake().pending.push_back([] { fake().token(&response); }); // nobody waits for this one
    tick();
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<std::string>{"signIn 0 'tok' 'user'"});
    EXPECT_EQ(count(log, Logging::Level::Error, "Microsoft provider error: 0x55, message: oops\n"), 2);

    system.signOut(std::make_unique<RecordingSignOut>(second));
    EXPECT_EQ(fake().count("UWP_Logout"), 1);
    static const UwpLogoutResponse logout{UWP_ACCOUNT_CANCEL, 0, nullptr};
    fake().pending.push_back([] { fake().logout(&logout); });
    fake().pending.push_back([] { fake().logout(&logout); });
    tick();
    EXPECT_EQ(second.back(), "signOut 2");
    EXPECT_EQ(second.size(), 2u);
    EXPECT_TRUE(window_.inputEnabled);
}

TEST_F(WinStoreSystemTest, ReceiptsKeysAndMatchesPassTheirAnswers)
{
    WinStoreSystem& system = start();
    EXPECT_EQ(system.sendReceipt("a", "b", "c", "d", "e"), 0u);
    EXPECT_EQ(fake().count("UWP_SendReceipt ctx abcde"), 1);
    EXPECT_TRUE(window_.inputEnabled) << "receipts do not block";
    EXPECT_EQ(system.generateWinStoreIdKey("id"), 0u);
    fake().fulfillLockedResult = 6;
    EXPECT_EQ(system.fulfillLocked("x", "y"), 6u);
    EXPECT_EQ(fake().count("UWP_FulfillLocked ctx x y"), 1);
    fake().region = u"DE";
    EXPECT_EQ(system.getUserRegion(), "DE");
    fake().pending.push_back([] { fake().receipt(0, 5, u"r1", u"r2"); });
    fake().pending.push_back([] { fake().idKey(2, -1, u"k"); });
    fake().pending.push_back([] { WinStoreSystem::matchUsersCallback(true); });
    tick();
    EXPECT_EQ(answers_, (std::vector<std::string>{"receipt 0 5 r1 r2", "idKey 2 -1 k", "match true"}));
}

TEST_F(WinStoreSystemTest, AfterFiniNothingReachesTheStoreOrTheHandler)
{
    WinStoreSystem& system = start();
    system.purchaseProduct("sku.a");
    fake().calls.clear();
    system.fini();
    EXPECT_EQ(fake().calls, std::vector<std::string>{"UWP_ReleaseStoreContext ctx"});
    EXPECT_EQ(system.responseHandler, nullptr);
    EXPECT_TRUE(window_.inputEnabled);
    fake().calls.clear();
    EXPECT_EQ(system.purchaseProduct("sku.a"), WinStoreSystem::kFinished);
    EXPECT_EQ(system.getUserRegion(), "");
    fake().purchase(0); // a late answer
    tick();
    EXPECT_TRUE(fake().calls.empty());
    EXPECT_TRUE(answers_.empty());
}

TEST_F(WinStoreSystemTest, AMissingBridgeIsReportedOnceAndEveryCallFails)
{
    stelmar::useLibrary(dir_.file("Stelmar.dll"));
    OVTest::AppLogCapture log;
    EXPECT_EQ(stelmar::UWP_InitStoreContext(nullptr), nullptr);
    EXPECT_EQ(stelmar::UWP_PurchaseProduct(nullptr, u"x", nullptr), uint32_t(stelmar::kUnavailable));
    EXPECT_FALSE(stelmar::UWP_IsUserLoggedIn());
    EXPECT_EQ(stelmar::storeErrorDescription(nullptr, 3), "");
    EXPECT_EQ(errors(log), 1);
    EXPECT_EQ(log.records()[0].text.rfind("Could not load the store bridge", 0), 0u);
}

} // namespace
