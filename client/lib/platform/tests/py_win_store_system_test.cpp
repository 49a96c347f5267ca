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
#include "platform/zuwinstore/win_store_system.h"
#include "pyscript/tests/script_harness.h"

namespace {

using ScriptHarness::eval;
using ScriptHarness::run;

// A running, packaged Microsoft Store back-end over the fake bridge; scripts
// collect their answers in `got`.
class PyWinStoreSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SEACLIENT_RUNTIME_DIR", dir_.file("run").c_str(), 1);
        Logging::appLogger().setLevel(Logging::Level::Trace);
        stelmar::useLibrary(FAKE_STELMAR_DIR "/Stelmar.dll");
        fake().reset();
        ASSERT_EQ(run("import Orvane\n"
                      "got = []\n"
                      "def keep(*args): got.append(args)\n"
                      "def keep2(*args): got.append(('second',) + args)\n"),
                  "");
    }
    void TearDown() override
    {
        run("store = None; other = None; got = []");
        manager_.reset();
        AppModel::testing::setPackageName(std::nullopt);
        ::unsetenv("SEACLIENT_RUNTIME_DIR");
    }

    static FakeStelmar& fake() { return *fakeStelmar(); }

    void start()
    {
        AppModel::testing::setPackageName(u"Quenlo.Seaclient_1.0_x64");
        manager_ = std::make_unique<platform::PlatformManager>(platform::WINSTORE);
        manager_->preInitCurrentPlatform(std::nullopt, u"py-winstore-test");
        manager_->initCurrentPlatform({});
        manager_->postInitCurrentPlatform({nullptr, nullptr, nullptr});
        ASSERT_EQ(run("store = Orvane.winStoreSystem()"), "");
    }
    void tick() { manager_->current()->update(0.016); }
    WinStoreSystem& system() { return *manager_->backend<WinStoreSystem>(); }

    OVTest::TempDir dir_;
    std::unique_ptr<platform::PlatformManager> manager_;
};

TEST_F(PyWinStoreSystemTest, ADetachedObjectStartsNothing)
{
    ASSERT_EQ(run("store = Orvane.winStoreSystem()"), "");
    const std::pair<const char*, const char*> cases[] = {
        {"store.isWinStoreAvailable()", "False"},
        {"store.isUserLoggedIn()", "False"},
        {"store.getUserRegion()", "''"},
        {"store.getProductList(keep)", "0"},
        {"store.signIn(keep, 'x')", "None"},
        {"store.fulfillAll('x')", "False"},
        {"Orvane.WIN_STORE_ACCOUNT_RESPONSE_INTERNAL_ERROR", "255"},
        {"Orvane.WIN_STORE_ACCOUNT_RESPONSE_CANCEL", "2"},
    };
    for (const auto& [expression, expected] : cases) {
        EXPECT_EQ(eval(expression), expected) << expression;
    }
    EXPECT_EQ(eval("type(store)()"), "TypeError: PyWinStoreSystem() Cannot directly construct objects of this type");
    EXPECT_TRUE(fake().calls.empty());
    EXPECT_EQ(eval("got"), "[]");
}

TEST_F(PyWinStoreSystemTest, ArgumentsAreCheckedBeforeAnythingStarts)
{
    start();
    fake().calls.clear();
    const std::pair<const char*, const char*> cases[] = {
        {"store.signIn(None, 'x')", "TypeError: () argument 1 cannot be None"},
        {"store.signOut(None)", "TypeError: () argument 1 cannot be None"},
        {"store.signIn(keep)", "TypeError: signIn() expects 2 arguments of types PyObject, OV::string"},
        {"store.purchaseProduct(keep, 5)", "TypeError: () argument 2 must be set to a string."},
        {"store.sendReceipt(keep, 'a', 'b', 'c', 'd', 6)", "TypeError: () argument 6 must be set to a string."},
        {"store.setMicroStoreUrl('a', 1)", "TypeError: () argument 2 must be set to a wide string."},
        {"store.isWinStoreAvailable(1)", "TypeError: isWinStoreAvailable() takes no arguments."},
    };
    for (const auto& [expression, expected] : cases) {
        EXPECT_EQ(eval(expression), expected) << expression;
    }
    EXPECT_TRUE(fake().calls.empty());
}

TEST_F(PyWinStoreSystemTest, SignInAnswersWithADictionary)
{
    start();
    EXPECT_EQ(eval("store.isWinStoreAvailable()"), "True");
    EXPECT_EQ(eval("store.signIn(keep, u'hint')"), "None");
    EXPECT_EQ(fake().count("UWP_Login hint"), 1);
    static const UwpTokenResponse ok{0, 0, u"tok", nullptr, u"me", 0, 0, nullptr};
    fake().pending.push_back([] { fake().token(&ok); });
    tick();
    EXPECT_EQ(eval("got.pop()"), "({'status': 0, 'auth_token': 'tok', 'user': 'me'},)");

    EXPECT_EQ(eval("store.signIn(keep, 'hint')"), "None");
    static const UwpTokenResponse declined{1, 0, u"tok", nullptr, u"me", 0, 0, nullptr};
    fake().pending.push_back([] { fake().token(&declined); });
    tick();
    EXPECT_EQ(eval("got.pop()"), "({'status': 1},)");

    EXPECT_EQ(eval("store.signOut(keep)"), "None");
    static const UwpLogoutResponse logout{0, 0, nullptr};
    fake().pending.push_back([] { fake().logout(&logout); });
    tick();
    EXPECT_EQ(eval("got"), "[({'status': 0},)]");
}

TEST_F(PyWinStoreSystemTest, ProductListsAnswerThroughTheCallable)
{
    start();
    EXPECT_EQ(eval("store.getProductList(keep)"), "0");
    EXPECT_EQ(eval("got"), "[]");
    static const char16_t* const ids[] = {u"a", u"b"};
    static const UwpProductList list{ids, 2};
    fake().pending.push_back([] { fake().products(0, &list); });
    tick();
    EXPECT_EQ(eval("got.pop()"), "(0, ['a', 'b'])");
    EXPECT_EQ(eval("store.getProductList(None)"), "0");
    EXPECT_EQ(eval("got"), "[]") << "None leaves the slot empty and the back-end is still asked";
    EXPECT_EQ(eval("store.getProductList(keep)"), "0");
    EXPECT_EQ(eval("got"), "[(0, ['a', 'b'])]");
}

TEST_F(PyWinStoreSystemTest, TheLatestCallableOfAKindTakesTheFirstAnswer)
{
    start();
    ASSERT_EQ(run("other = Orvane.winStoreSystem()"), "");
    EXPECT_EQ(eval("store.purchaseProduct(keep, 'sku')"), "0");
    EXPECT_EQ(eval("other.purchaseProduct(keep2, 'sku')"), "0");
    fake().pending.push_back([] { fake().purchase(0); });
    fake().pending.push_back([] { fake().purchase(15); });
    tick();
    EXPECT_EQ(eval("got"), "[('second', 0)]");
}

TEST_F(PyWinStoreSystemTest, CancellingDropsTheCallablesButNotTheSignIn)
{
    start();
    ASSERT_EQ(run("store.signIn(keep, 'x'); store.purchaseProduct(keep, 'sku'); store.sendReceipt(keep, *'abcde');"
                  "store.generateWinStoreIdKey(keep, 'k'); store.matchUsersAsync(keep); store.cancelAllRequests()"),
              "");
    static const UwpTokenResponse ok{0, 0, u"t", nullptr, u"u", 0, 0, nullptr};
    fake().pending.push_back([] { fake().purchase(0); });
    fake().pending.push_back([] { fake().receipt(0, 1, u"x", u"y"); });
    fake().pending.push_back([] { fake().idKey(0, 1, u"k"); });
    fake().pending.push_back([] { fake().matchUsers(true); });
    fake().pending.push_back([] { fake().token(&ok); });
    tick();
    EXPECT_EQ(eval("got"), "[({'status': 0, 'auth_token': 't', 'user': 'u'},)]");
}

TEST_F(PyWinStoreSystemTest, ReceiptsKeysAndMatchesReachTheirCallables)
{
    start();
    EXPECT_EQ(eval("store.sendReceipt(keep, 'a', 'b', 'c', 'd', 'e')"), "0");
    EXPECT_EQ(eval("store.generateWinStoreIdKey(keep, 'k')"), "0");
    EXPECT_EQ(eval("store.matchUsersAsync(keep)"), "None");
    fake().pending.push_back([] { fake().receipt(3, -2, u"x", u"y"); });
    fake().pending.push_back([] { fake().idKey(0, 7, u"key"); });
    fake().pending.push_back([] { fake().matchUsers(false); });
    tick();
    EXPECT_EQ(eval("got"), "[(3, -2, 'x', 'y'), (0, 7, 'key'), (False,)]");
    fake().fulfillLockedResult = 5;
    fake().lastStoreError = -9;
    fake().loggedIn = true;
    const std::pair<const char*, const char*> cases[] = {
        {"store.fulfillLocked('a', 'b')", "5"},
        {"store.lastStoreErrorInfo()", "-9"},
        {"store.isUserLoggedIn()", "True"},
        {"store.getUserRegion()", "'US'"},
        {"store.setMicroStoreUrl(u'a', u'b')", "None"},
        {"store.fulfillAll('x')", "True"},
    };
    for (const auto& [expression, expected] : cases) {
        EXPECT_EQ(eval(expression), expected) << expression;
    }
    EXPECT_EQ(fake().count("UWP_SetMicroStoreUrl ctx a b"), 1);
    for (const int32_t result : {1, -1, 0x7fffffff}) {
        fake().fulfillAllResult = result;
        EXPECT_EQ(eval("store.fulfillAll('x')"), "False") << result;
    }
}

TEST_F(PyWinStoreSystemTest, ACallableThatRaisesIsPrintedAndTheNextAnswerStillArrives)
{
    start();
    ASSERT_EQ(run("def bad(*args): raise ValueError('no')"), "");
    EXPECT_EQ(eval("store.purchaseProduct(bad, 'sku')"), "0");
    fake().pending.push_back([] { fake().purchase(0); });
    tick();
    EXPECT_EQ(eval("store.purchaseProduct(keep, 'sku')"), "0");
    fake().pending.push_back([] { fake().purchase(2); });
    tick();
    EXPECT_EQ(eval("got"), "[(2,)]");
}

TEST_F(PyWinStoreSystemTest, ObjectsKeptPastFiniAreDetached)
{
    start();
    EXPECT_EQ(eval("store.purchaseProduct(keep, 'sku')"), "0");
    system().fini();
    fake().calls.clear();
    const std::string refused = std::to_string(WinStoreSystem::kFinished) + "L";
    const std::pair<const char*, const char*> cases[] = {
        {"store.isWinStoreAvailable()", "False"},
        {"store.purchaseProduct(keep, 'sku')", refused.c_str()},
        {"store.cancelAllRequests()", "None"},
        {"store.getProductList(keep)", "0"},
        {"Orvane.winStoreSystem().isWinStoreAvailable()", "False"},
    };
    for (const auto& [expression, expected] : cases) {
        EXPECT_EQ(eval(expression), expected) << expression;
    }
    EXPECT_TRUE(fake().calls.empty());
    EXPECT_EQ(system().responseHandler, nullptr);
}

} // namespace
