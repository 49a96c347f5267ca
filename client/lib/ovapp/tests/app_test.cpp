#include "ovapp/app.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cstdmf/background_task.h"
#include "cstdmf/bg_task_manager.h"
#include "cstdmf/log.h"
#include "cstdmf/task_system.h"
#include "cstdmf/tests/scoped_capture.h"
#include "winsync/perf_clock.h"

namespace OV {
namespace {

using ::testing::ElementsAre;

// Everything the application asks of its module, its tasks, its device and
// its events, as one list of names in call order; the start-up job and the
// asynchronous update add to it from the worker.
class Journal {
public:
    void add(std::string call)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(call));
    }
    std::vector<std::string> take()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(calls_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

class RecordingTasks final : public IMainLoopTasks {
public:
    explicit RecordingTasks(Journal& journal) : journal_(journal) {}
    bool init(const std::function<bool()>& abortCheck) override
    {
        journal_.add("tasks.init");
        return !abortCheck() && initResult;
    }
    void fini() override { journal_.add("tasks.fini"); }
    void waitTick(float) override { journal_.add("tasks.waitTick"); }
    void update(const FrameStatistics&) override
    {
        journal_.add("tasks.update");
        if (onUpdate) {
            onUpdate();
        }
    }
    void updateInactive(const FrameStatistics&) override { journal_.add("tasks.updateInactive"); }
    bool isInitialised() const override { return true; }

    bool initResult = true;
    std::function<void()> onUpdate;

private:
    Journal& journal_;
};

class RecordingEvents final : public FrameEvents {
public:
    explicit RecordingEvents(Journal& journal) : journal_(journal) {}
    void process() override { journal_.add("events.process"); }
    void peek() override { journal_.add("events.peek"); }
    bool hasInputFocus() const override { return focused; }
    void queueFocusLost() override { journal_.add("events.focusLost"); }
    void dropFocusAndKeys() override
    {
        journal_.add("events.drop");
        focused = false;
    }
    bool focused = true;

private:
    Journal& journal_;
};

// A module that advances time by a fixed step per frame, or as the clock
// says when the step is negative.
class RecordingModule final : public Module {
public:
    RecordingModule(App& app, Journal& journal) : app_(app), journal_(journal), events(journal) {}
    std::unique_ptr<IMainLoopTasks> createMainLoopTasks() override
    {
        auto tasks = std::make_unique<RecordingTasks>(journal_);
        tasks->initResult = tasksStart;
        this->tasks = tasks.get();
        return tasks;
    }
    bool preInitialize() override
    {
        journal_.add("module.preInitialize");
        return true;
    }
    bool postInitialize() override
    {
        journal_.add("module.postInitialize");
        return true;
    }
    void update(const FrameStatistics&) override { journal_.add("module.update"); }
    void postUpdate(const FrameStatistics&) override { journal_.add("module.postUpdate"); }
    void fini() override { journal_.add("module.fini"); }
    void postFini() override { journal_.add("module.postFini"); }
    void updateTime(FrameStatistics& stats) override
    {
        journal_.add("module.updateTime");
        stats.dt = stats.gameDt = step;
        stats.gameTime += step;
    }
    void beginUIDraw() override { journal_.add("module.beginUIDraw"); }
    void updateInactive(const FrameStatistics&) override { journal_.add("module.updateInactive"); }
    void exit() override {}
    bool isUpdateAllowed() override { return allowed; }
    void drawParams(FrameDescription& description, bool drawWorld) override
    {
        journal_.add(drawWorld ? "module.drawParams(world)" : "module.drawParams");
        description.mode = drawWorld ? 4 : 5;
    }
    void runStartupScreen(const std::atomic<bool>& done) override
    {
        journal_.add("module.runStartupScreen");
        if (closeDuringStartup) {
            app_.quitForced.exchange(true);
        }
        while (!done.load()) {
        }
    }
    FrameEvents* eventSystem() override { return &events; }
    void frameHook(int64_t) override { journal_.add("module.frameHook"); }

    float step = 0.02f;
    bool allowed = true;
    bool closeDuringStartup = false;
    bool tasksStart = true;
    RecordingTasks* tasks = nullptr;

private:
    App& app_;
    Journal& journal_;

public:
    RecordingEvents events;
};

class RecordingDevice final : public AppDevice {
public:
    explicit RecordingDevice(Journal& journal) : journal_(journal) {}
    bool init() override
    {
        journal_.add("device.init");
        return starts;
    }
    void fini() override { journal_.add("device.fini"); }
    bool beginFrame() override
    {
        journal_.add("device.beginFrame");
        return ok;
    }
    void endFrame() override { journal_.add("device.endFrame"); }
    bool canDrawWorld() const override { return world; }
    void draw(const FrameDescription&, bool drawWorld) override
    {
        journal_.add(drawWorld ? "device.draw(world)" : "device.draw");
    }
    void present() override { journal_.add("device.present"); }
    bool starts = true;
    bool ok = true;
    bool world = false;

private:
    Journal& journal_;
};

class AppFrames : public ::testing::Test {
protected:
    AppFrames() : clock(1'000'000) {}

    App& app()
    {
        if (!app_) {
            AppTiming timing;
            timing.clock = &clock;
            timing.sleep = [this](uint32_t ms) {
                sleeps.push_back(ms);
                clock.advance(static_cast<int64_t>(ms) * 10'000);
            };
            app_ = std::make_unique<App>(
                AppOptions{}, "client", DataSectionPtr(),
                [this](App& owner) {
                    auto made = std::make_unique<RecordingModule>(owner, journal);
                    module = made.get();
                    return made;
                },
                [this](App&) {
                    auto made = std::make_unique<RecordingDevice>(journal);
                    device = made.get();
                    return made;
                },
                timing);
            app_->minFrameSleepMs = 0;
        }
        return *app_;
    }

    void TearDown() override
    {
        if (app_ && app_->state != 2) {
            app_->fini();
        }
    }

    WinSync::SimulatedClock clock;
    Journal journal;
    std::vector<uint32_t> sleeps;
    RecordingModule* module = nullptr;
    RecordingDevice* device = nullptr;

private:
    std::unique_ptr<App> app_;
};

TEST_F(AppFrames, StartUpRunsTheTasksAndTheModuleAroundTheStartupScreen)
{
    ASSERT_TRUE(app().init({}));
    EXPECT_THAT(journal.take(), ElementsAre("device.init", "module.preInitialize", "tasks.init",
                                            "module.postInitialize", "module.runStartupScreen"));
    EXPECT_EQ(app().state, 1);
    EXPECT_TRUE(app().backgroundInitDone.load());
    app().fini();
    EXPECT_THAT(journal.take(), ElementsAre("module.fini", "tasks.fini", "module.postFini", "device.fini"));
    EXPECT_EQ(app().state, 2);
    EXPECT_EQ(App::instance(), nullptr);
}

TEST_F(AppFrames, ClosingDuringStartupAbortsTheInit)
{
    app();
    module->closeDuringStartup = true;
    EXPECT_FALSE(app().init({}));
    EXPECT_EQ(app().state, 0);
}

TEST_F(AppFrames, TasksThatDoNotStartEndTheProgramWithAnError)
{
    Logging::testing::ScopedCapture capture;
    app();
    module->tasksStart = false;
    EXPECT_FALSE(app().init({}));
    EXPECT_TRUE(app().quitForced.load());
    EXPECT_THAT(journal.take(),
                ElementsAre("device.init", "module.preInitialize", "tasks.init", "module.runStartupScreen"))
        << "the personality is not started";
    EXPECT_EQ(capture.matching("App::bgInitTask: the main-loop tasks did not start").size(), 1u);
}

TEST_F(AppFrames, ADeviceThatDoesNotStartEndsTheStart)
{
    Logging::testing::ScopedCapture capture;
    app();
    device->starts = false;
    EXPECT_FALSE(app().init({}));
    EXPECT_TRUE(app().startupFailed);
    EXPECT_EQ(app().startupFailure(), "the render device did not start");
    EXPECT_TRUE(app().quitForced.load());
    EXPECT_THAT(journal.take(), ElementsAre("device.init")) << "neither the module nor the scripts start";
    EXPECT_EQ(capture.matching("App::init: the render device did not start")[0].level, Logging::Level::Error);
    app().fini();
    EXPECT_THAT(journal.take(), ElementsAre("module.fini", "tasks.fini", "module.postFini"))
        << "a device that did not start is not shut down";
}

TEST_F(AppFrames, AnActiveFrameRunsTheStepsInOrderAndCountsItself)
{
    ASSERT_TRUE(app().init({}));
    journal.take();
    app().update(true);
    EXPECT_THAT(journal.take(),
                ElementsAre("module.frameHook", "device.beginFrame", "module.updateTime", "module.beginUIDraw",
                            "events.process", "module.update", "tasks.update", "module.postUpdate", "module.drawParams",
                            "device.draw", "device.present", "device.endFrame"));
    EXPECT_EQ(app().stats.frameCount, 1u);
}

TEST_F(AppFrames, ALostDeviceSkipsTheDrawButNotTheUpdate)
{
    ASSERT_TRUE(app().init({}));
    device->ok = false;
    journal.take();
    app().update(true);
    EXPECT_THAT(journal.take(),
                ElementsAre("module.frameHook", "device.beginFrame", "module.updateTime", "events.process",
                            "module.update", "tasks.update", "module.postUpdate", "device.endFrame"));
}

TEST_F(AppFrames, AnInactiveFrameLosesTheFocusOnceAndDrawsNothing)
{
    ASSERT_TRUE(app().init({}));
    journal.take();
    app().update(false);
    EXPECT_THAT(journal.take(), ElementsAre("module.frameHook", "device.beginFrame", "module.updateTime",
                                            "events.focusLost", "events.process", "events.drop",
                                            "module.updateInactive", "tasks.updateInactive", "device.endFrame"));
    app().update(false);
    EXPECT_THAT(journal.take(), ElementsAre("module.frameHook", "device.beginFrame", "module.updateTime", "events.drop",
                                            "module.updateInactive", "tasks.updateInactive", "device.endFrame"));
    // An active window whose module holds the update back runs the same.
    module->allowed = false;
    app().update(true);
    EXPECT_THAT(journal.take(), ElementsAre("module.frameHook", "device.beginFrame", "module.updateTime", "events.drop",
                                            "module.updateInactive", "tasks.updateInactive", "device.endFrame"));
    EXPECT_EQ(app().stats.frameCount, 3u);
}

TEST_F(AppFrames, AFrameWithoutTimeRunsOnlyTheEndFrameCallbacks)
{
    ASSERT_TRUE(app().init({}));
    module->step = 0.f;
    journal.take();
    app().update(true);
    EXPECT_THAT(journal.take(),
                ElementsAre("module.frameHook", "device.beginFrame", "module.updateTime", "device.endFrame"));
    EXPECT_EQ(app().stats.frameCount, 0u);
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(AppFrames, TheFpsLimitSleepsTheRestOfTheFrame)
{
    Logging::testing::ScopedCapture capture;
    ASSERT_TRUE(app().init({}));
    app().setFPSLimit(60);
    EXPECT_EQ(app().stats.ticksPerFrame, 10'000'000u / 60);
    EXPECT_EQ(capture.matching("Changing FPS Limit")[0].text, "Changing FPS Limit to 60.\n");

    app().stats.lastFrameEndCounter = static_cast<uint64_t>(clock.counter());
    clock.advance(50'000); // 5 ms of work
    app().update(true);
    // 166666 - 50000 ticks left: 11.67 ms, truncated.
    EXPECT_THAT(sleeps, ElementsAre(11u));

    // An overrun frame sleeps the minimum only.
    sleeps.clear();
    clock.advance(200'000);
    app().minFrameSleepMs = 1;
    app().update(true);
    EXPECT_THAT(sleeps, ElementsAre(1u));

    app().setFPSLimit(0);
    EXPECT_EQ(app().stats.ticksPerFrame, 0u);
    sleeps.clear();
    app().minFrameSleepMs = 0;
    app().update(true);
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(AppFrames, APendingQuitReachesTheQuitRequestOnTheNextUpdate)
{
    struct Request final : IQuitRequest {
        explicit Request(int& handled) : handled_(handled) {}
        void requestQuit() override {}
        void handleQuit() override { ++handled_; }
        int& handled_;
    };
    int handled = 0;
    ASSERT_TRUE(app().init({}));
    app().setQuitRequest(std::make_unique<Request>(handled));
    app().update(true);
    EXPECT_EQ(handled, 0);
    app().quitPending = true;
    app().update(true);
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(app().quitPending);
}

TEST_F(AppFrames, TheWorldIsDrawnOnlyWhenItCanBeAndItsDrawingIsOn)
{
    ASSERT_TRUE(app().init({}));
    device->world = true;
    journal.take();
    app().update(true);
    EXPECT_THAT(journal.take(), ::testing::Contains("device.draw")) << "the world draw state starts stopped";
    app().changeDrawState(0);
    app().update(true);
    EXPECT_THAT(journal.take(), ::testing::Contains("device.draw(world)"));
    app().changeDrawState(1);
    app().update(true);
    EXPECT_THAT(journal.take(), ::testing::Contains("device.draw(world)")) << "the decision precedes the change";
    EXPECT_EQ(app().worldDrawState.load(), 2);
}

TEST_F(AppFrames, ASlowAsynchronousUpdateLetsTheFramesDrawWithoutTheWorld)
{
    Concurrency::initTaskManager(2, 2);
    ASSERT_TRUE(app().init({}));
    device->world = true;
    app().changeDrawState(0);
    module->tasks->onUpdate = [] { std::this_thread::sleep_for(std::chrono::milliseconds(40)); };
    app().requestAsyncFrameUpdate(true);
    journal.take();

    app().update(true);
    EXPECT_TRUE(app().asyncFrameUpdateEnabled());
    std::vector<std::string> first = journal.take();
    EXPECT_THAT(first, ::testing::Contains("tasks.waitTick")) << "the first frame waits 16 ms, then ticks";
    EXPECT_THAT(first, ::testing::Contains("device.draw")) << "drawn without the world while the update runs";

    // Switching off waits for the update in flight; meanwhile the frames
    // only offer the events to the interface and let the tasks tick.
    app().requestAsyncFrameUpdate(false);
    int waitingFrames = 0;
    for (int i = 0; i < 100000 && app().asyncFrameUpdateEnabled(); ++i) {
        app().update(true);
        const std::vector<std::string> frame = journal.take();
        if (std::find(frame.begin(), frame.end(), "events.peek") != frame.end()) {
            ++waitingFrames;
            EXPECT_THAT(frame, ::testing::Contains("tasks.waitTick"));
            EXPECT_THAT(frame, ::testing::Not(::testing::Contains("module.update")));
        }
    }
    EXPECT_GT(waitingFrames, 0);
    EXPECT_FALSE(app().asyncFrameUpdateEnabled());
    app().update(true);
    EXPECT_THAT(journal.take(), ::testing::Contains("device.draw(world)"));
    app().fini();
    Concurrency::finiTaskManager();
}

TEST_F(AppFrames, FramesCompleteTheFinishedBackgroundTasksOnTheMainThread)
{
    // Hands itself back for its main-thread half, which a frame runs.
    struct HandBack final : BackgroundTask {
        void doBackgroundTask(TaskManager& manager) override { manager.addMainThreadTask(this); }
        void doMainThreadTask(TaskManager&) override { completedOn = std::this_thread::get_id(); }
        std::thread::id completedOn;
    };
    ASSERT_TRUE(app().init({}));
    ASSERT_NE(BgTaskManager::instance(), nullptr);
    ASSERT_NE(FileIOTaskManager::instance(), nullptr);
    SmartPointer<HandBack> task(new HandBack);
    ASSERT_TRUE(BgTaskManager::instance()->addBackgroundTask(task));
    BgTaskManager::instance()->waitForBackgroundTasks();
    EXPECT_EQ(task->completedOn, std::thread::id());
    app().update(false); // inactive frames complete them too
    EXPECT_EQ(task->completedOn, std::this_thread::get_id());
    app().fini();
    EXPECT_EQ(BgTaskManager::instance(), nullptr);
    EXPECT_EQ(FileIOTaskManager::instance(), nullptr);
}

TEST(FpsGatherer, AddsFramesOverTheWindowOncePerTwoSeconds)
{
    FpsGatherer gatherer;
    gatherer.tick(10.0); // switched on later, as by the script function
    gatherer.active = true;
    gatherer.tick(12.5); // one frame in a window of 2.5 s
    EXPECT_THAT(gatherer.samples, ElementsAre(::testing::FloatEq(1 / 2.5f)));
    EXPECT_EQ(gatherer.windowFrames, 0);

    // Five seconds in one window count twice.
    gatherer.tick(13.5);
    gatherer.tick(17.5);
    EXPECT_THAT(gatherer.samples,
                ElementsAre(::testing::FloatEq(0.4f), ::testing::FloatEq(0.4f), ::testing::FloatEq(0.4f)));

    FpsGatherer idle;
    idle.tick(0.0);
    idle.tick(5.0);
    EXPECT_TRUE(idle.samples.empty());
    EXPECT_EQ(idle.lastTime, 5.0);
}

} // namespace
} // namespace OV
