#include "ovapp/maintasks/script_app.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "cstdmf/log.h"
#include "cstdmf/tests/scoped_capture.h"
#include "cstdmf/tests/temp_dir.h"
#include "ovapp/app.h"
#include "pyscript/personality.h"
#include "pyscript/script.h"

namespace OV {
namespace {

// A module that does nothing: the script task only needs the application's
// name, clock and quit flag.
class QuietModule final : public Module {
public:
    std::unique_ptr<IMainLoopTasks> createMainLoopTasks() override { return nullptr; }
    bool preInitialize() override { return true; }
    bool postInitialize() override { return true; }
    void update(const FrameStatistics&) override {}
    void fini() override {}
    void postFini() override {}
    void updateTime(FrameStatistics&) override {}
    void updateInactive(const FrameStatistics&) override {}
    void exit() override {}
    void drawParams(FrameDescription&, bool) override {}
    void runStartupScreen(const std::atomic<bool>&) override {}
};

// A personality that logs each entry point.
constexpr const char* kPersonality = R"(import Orvane
def onInit(isReloading):
    Orvane.logInfo('P', 'onInit(%r)' % isReloading)
def onFrameEnd():
    Orvane.logInfo('P', 'onFrameEnd')
def onShutdown():
    Orvane.logInfo('P', 'onShutdown')
def onFini():
    Orvane.logInfo('P', 'onFini')
)";

// The personality's lines, one a line, on standard error for the parent.
void reportEntryPoints(Logging::testing::ScopedCapture& capture)
{
    for (const auto& record : capture.matching("[P] ")) {
        std::string text = record.text.substr(record.text.find("[P] ") + 4);
        while (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

// Each case runs in a child of its own: the interpreter starts once per
// process.
class ScriptTaskDeathTest : public ::testing::Test {
public:
    void SetUp() override
    {
        dir.write("scripts/ov_site.py", "");
        dir.write("scripts/OVPersonality.py", kPersonality);
    }

    std::unique_ptr<ScriptApp> makeTask(App& app)
    {
        std::vector<std::string> paths{dir.file("scripts")};
        return std::make_unique<ScriptApp>(
            app, paths, [] { return Personality::import(); }, [this](const FrameStatistics&) { ++frameHooks; });
    }
    static std::unique_ptr<App> makeApp()
    {
        return std::make_unique<App>(AppOptions{}, "client", DataSectionPtr(),
                                     [](App&) { return std::make_unique<QuietModule>(); });
    }

    OVTest::TempDir dir;
    int frameHooks = 0;
};

// Each body runs in the death-test child and returns its exit code.
int frameEndWaitsForTheStart(ScriptTaskDeathTest& test)
{
    Logging::testing::ScopedCapture capture;
    auto app = ScriptTaskDeathTest::makeApp();
    auto task = test.makeTask(*app);
    if (!task->init() || !task->initialised.load()) {
        return 2;
    }
    int ran = 0;
    const auto count = [&ran] {
        ++ran;
        return callback::ScheduleDecision{false, 0.f};
    };
    task->callbacks().add(count, 1.0);
    app->stats.gameTime = 0.5;
    task->update(app->stats);
    OV_LOGF(Logging::Level::Info, "Script", "[P] started\n");
    Script::postInit(true);
    app->stats.gameTime = 1.0; // the callback is due exactly now
    task->update(app->stats);
    task->fini();
    reportEntryPoints(capture);
    return test.frameHooks == 2 && ran == 1 && !task->initialised.load() ? 0 : 1;
}

int unfinishedStartShutsDown(ScriptTaskDeathTest& test)
{
    Logging::testing::ScopedCapture capture;
    auto app = ScriptTaskDeathTest::makeApp();
    auto task = test.makeTask(*app);
    task->init();
    task->update(app->stats);
    task->fini();
    reportEntryPoints(capture);
    return 0;
}

int quitDuringInit(ScriptTaskDeathTest& test)
{
    auto app = ScriptTaskDeathTest::makeApp();
    std::vector<std::string> paths{test.dir.file("scripts")};
    App* owner = app.get();
    const auto quitting = [owner] {
        owner->quitForced.exchange(true);
        return true;
    };
    ScriptApp task(*app, paths, quitting, [](const FrameStatistics&) {});
    const bool started = task.init();
    return !started && !task.initialised.load() ? 0 : 1;
}

int secondImport(ScriptTaskDeathTest& test)
{
    Logging::testing::ScopedCapture capture;
    auto app = ScriptTaskDeathTest::makeApp();
    auto task = test.makeTask(*app);
    task->init();
    Personality::import();
    const bool logged = capture.matching("Personality::init: Called twice\n").size() == 1;
    reportEntryPoints(capture);
    return logged ? 0 : 1;
}

TEST_F(ScriptTaskDeathTest, FrameEndWaitsForTheStartAndDueCallbacksRun)
{
    EXPECT_EXIT(std::_Exit(frameEndWaitsForTheStart(*this)), ::testing::ExitedWithCode(0),
                "onInit\\(False\\)\nstarted\nonFrameEnd\nonFini\n$");
}

TEST_F(ScriptTaskDeathTest, AStartThatNeverCompletedShutsThePersonalityDown)
{
    EXPECT_EXIT(std::_Exit(unfinishedStartShutsDown(*this)), ::testing::ExitedWithCode(0),
                "onInit\\(False\\)\nonShutdown\nonFini\n$");
}

TEST_F(ScriptTaskDeathTest, AQuitDuringItsInitLeavesTheTaskUninitialised)
{
    EXPECT_EXIT(std::_Exit(quitDuringInit(*this)), ::testing::ExitedWithCode(0), "");
}

TEST_F(ScriptTaskDeathTest, ASecondImportCallsOnInitAgain)
{
    EXPECT_EXIT(std::_Exit(secondImport(*this)), ::testing::ExitedWithCode(0),
                "onInit\\(False\\)\nonInit\\(False\\)\n$");
}

} // namespace
} // namespace OV
