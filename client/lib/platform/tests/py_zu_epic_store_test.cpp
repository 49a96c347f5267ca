#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "cstdmf/tests/temp_dir.h"
#include "platform/platformmanager/platform_manager.h"
#include "platform/tests/fake_eos.h"
#include "platform/zueos/zu_epic_store.h"
#include "pyscript/tests/script_harness.h"

namespace zueos {
namespace {

using ScriptHarness::eval;
using ScriptHarness::run;
using testing::FakeEos;

class PyZUEpicStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SEACLIENT_RUNTIME_DIR", dir_.file("run").c_str(), 1);
        ::setenv("EGS_USER_NAME", "captain", 1);
        ::setenv("EGS_REFRESH_TOKEN", "refresh", 1);
        ::setenv("EGS_LOCALE", "en", 1);
        ASSERT_EQ(run("import Orvane\n"
                      "got = []\n"
                      "def keep(*args): got.append(args)\n"
                      "def keep2(*args): got.append(('second',) + args)\n"),
                  "");
    }
    void TearDown() override
    {
        run("epic = None; other = None; got = []");
        manager_.reset();
        for (const char* name : {"EGS_USER_NAME", "EGS_REFRESH_TOKEN", "EGS_LOCALE", "SEACLIENT_RUNTIME_DIR"}) {
            ::unsetenv(name);
        }
    }

    void start()
    {
        manager_ = std::make_unique<platform::PlatformManager>(platform::EPIC_STORE);
        manager_->preInitCurrentPlatform(std::nullopt, u"py-epic-test");
        manager_->initCurrentPlatform({});
        ASSERT_EQ(run("epic = Orvane.zuEpicStore()"), "");
    }
    void tick() { manager_->current()->update(0.016); }

    OVTest::TempDir dir_;
    FakeEos fake_;
    std::unique_ptr<platform::PlatformManager> manager_;
};

TEST_F(PyZUEpicStoreTest, ADetachedObjectStartsNothing)
{
    ASSERT_EQ(run("epic = Orvane.zuEpicStore()"), "");
    const std::pair<const char*, std::string> cases[] = {
        {"epic.isAvailable()", "False"},
        {"epic.getClientCredentialsId()", std::string("'") + OV_EPIC_CLIENT_ID + "'"},
        {"epic.logIn(keep)", "None"},
        {"epic.fetchAuthToken()", "{'status': 1, 'token': ''}"},
        {"epic.getDisplayName()", "''"},
        {"epic.getAchievement('a')", "(False, False)"},
        {"epic.getStat('s')", "None"},
        {"epic.ingestStat('s', 1)", "False"},
        {"(Orvane.EPIC_STORE_STATUS_OK, Orvane.EPIC_STORE_STATUS_FAILED, Orvane.EPIC_STORE_STATUS_CANCELED)",
         "(0, 1, 2)"},
    };
    for (const auto& [expression, expected] : cases) {
        EXPECT_EQ(eval(expression), expected) << expression;
    }
    EXPECT_TRUE(fake_.calls.empty());
    EXPECT_EQ(eval("type(epic)()"), "TypeError: PyZUEpicStore() Cannot directly construct objects of this type");
}

TEST_F(PyZUEpicStoreTest, ArgumentsAreCheckedBeforeAnythingStarts)
{
    start();
    fake_.calls.clear();
    const std::pair<const char*, const char*> cases[] = {
        {"epic.logIn(None)", "TypeError: () argument 1 cannot be None"},
        {"epic.checkout(1, keep)", "TypeError: () argument 1 must be set to a string."},
        {"epic.checkout('o1', None)", "TypeError: () argument 2 cannot be None"},
        {"epic.checkout('o1')", "TypeError: checkout() expects 2 arguments of types OV::string, ScriptObject"},
        {"epic.ingestStat('s')", "TypeError: ingestStat() expects 2 arguments of types OV::string, int32_t"},
        {"epic.ingestStat('s', 'x')", "TypeError: () argument 2 must be set to an int"},
    };
    for (const auto& [expression, expected] : cases) {
        EXPECT_EQ(eval(expression), expected) << expression;
    }
    EXPECT_TRUE(fake_.calls.empty());
}

TEST_F(PyZUEpicStoreTest, AnswersReachTheCallablesOfTheirKind)
{
    start();
    EXPECT_EQ(eval("epic.isAvailable()"), "True");
    EXPECT_EQ(eval("epic.getDisplayName()"), "'captain'");
    EXPECT_EQ(eval("epic.logIn(keep)"), "None");
    tick();
    EXPECT_EQ(eval("got.pop()"), "(0, '0123456789abcdef0123456789abcdef')");
    EXPECT_EQ(eval("epic.getEpicAccountId()"), "'0123456789abcdef0123456789abcdef'");
    EXPECT_EQ(eval("epic.fetchAuthToken()"), "{'status': 0, 'token': 'access-token'}");
    fake_.checkoutResult = EOS_Canceled;
    EXPECT_EQ(eval("epic.checkout('o1', keep)"), "None");
    EXPECT_EQ(eval("epic.logOut(keep)"), "None");
    tick();
    EXPECT_EQ(eval("got"), "[(2, ''), (0,)]");
}

TEST_F(PyZUEpicStoreTest, TheLatestOffersCallableTakesTheFirstAnswer)
{
    start();
    ASSERT_EQ(run("other = Orvane.zuEpicStore()"), "");
    EXPECT_EQ(eval("epic.queryOffers(keep)"), "None");
    EXPECT_EQ(eval("other.queryOffers(keep2)"), "None");
    ASSERT_EQ(run("other = None"), "");
    tick();
    EXPECT_EQ(eval("got"), "[('second', 0, '{ \"offers\": [ ] }')]");
}

TEST_F(PyZUEpicStoreTest, CancelledCallablesAreNotCalled)
{
    start();
    ASSERT_EQ(run("epic.logIn(keep); epic.queryOffers(keep); epic.checkout('o', keep); epic.cancelAllCallbacks()"), "");
    tick();
    EXPECT_EQ(eval("got"), "[]");
}

TEST_F(PyZUEpicStoreTest, ObjectsKeptPastFiniAreDetached)
{
    start();
    EXPECT_EQ(eval("epic.queryOffers(keep)"), "None");
    manager_->current()->fini();
    fake_.calls.clear();
    EXPECT_EQ(eval("epic.isAvailable()"), "False");
    EXPECT_EQ(eval("epic.queryOffers(keep)"), "None");
    EXPECT_EQ(eval("epic.cancelAllCallbacks()"), "None");
    EXPECT_EQ(eval("Orvane.zuEpicStore().isAvailable()"), "False");
    EXPECT_TRUE(fake_.calls.empty());
}

} // namespace
} // namespace zueos
