#include "ovapp/app.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "cstdmf/bg_task_manager.h"
#include "cstdmf/log.h"
#include "cstdmf/processor_count.h"
#include "cstdmf/task_system.h"
#include "ovapp/app_logging.h"
#include "pyscript/script.h"
#include "pyscript/script_thread.h"
#include "winsync/perf_clock.h"

namespace OV {
namespace {

App* currentApp = nullptr;

// The asynchronous update waits this long for the worker before the frame
// draws without it.
constexpr uint32_t kAsyncWaitMs = 16;

// Holds the interpreter for a scope when it runs and this thread does not
// hold it already; nothing when no interpreter runs.
class InterpreterScope {
public:
    InterpreterScope()
    {
        if (Script::isInitialised() && !Script::isFinalised()) {
            guard_.emplace();
        }
    }

private:
    std::optional<Script::ThreadStateGuard> guard_;
};

bool readBool(const DataSectionPtr& config, const char* key, bool fallback)
{
    return config ? config->readBool(key, fallback) : fallback;
}

} // namespace

// The start-up job and the asynchronous update, as work functions of the
// "Main loop tasks" queue.
struct AppStartupJob {
    static void runInit(const Concurrency::TaskContext* context)
    {
        static_cast<App*>(context->argument)->backgroundInit();
    }
    static void runAsync(const Concurrency::TaskContext* context) { static_cast<App*>(context->argument)->runAsync(); }
};

void FpsGatherer::tick(double now)
{
    if (active) {
        ++windowFrames;
        windowTime += now - lastTime;
        if (windowTime >= 2.0) {
            const int n = static_cast<int>(windowTime * 0.5);
            if (n >= 1 && n <= 512) {
                samples.insert(samples.end(), static_cast<size_t>(n), static_cast<float>(windowFrames / windowTime));
            }
            windowTime = 0.0;
            windowFrames = 0;
        }
    }
    lastTime = now;
}

App::App(const AppOptions& options, std::string name, DataSectionPtr config, const ModuleFactory& moduleFactory,
         const DeviceFactory& deviceFactory, AppTiming timing)
    : name_(std::move(name)), optionsText_(options.optionsText), config_(std::move(config)), timing_(std::move(timing))
{
    currentApp = this;
    logFilePath_ = startAppLogging(config_);
    forcePromoFlow = readBool(config_, "ui/forcePromoFlow", false);
    stats.startCounter = stats.lastTimeCounter = counter();
    stats.lastFrameEndCounter = counter();
    fpsGatherer_.active = readBool(config_, "fpsgathering", false);
    if (Concurrency::physicalCoreCount() > 1) {
        minFrameSleepMs = 0;
    }
    device_ = deviceFactory ? deviceFactory(*this) : std::make_unique<NoDevice>();
    module_ = moduleFactory(*this);
    frameHookHandle_ = module_->initFrameHook(options.frameHookOption);
}

App::~App()
{
    if (currentApp == this) {
        currentApp = nullptr;
    }
}

App* App::instance()
{
    return currentApp;
}

uint64_t App::counter() const
{
    WinSync::Clock& clock = timing_.clock != nullptr ? *timing_.clock : WinSync::Clock::system();
    return static_cast<uint64_t>(clock.counter());
}

uint64_t App::counterFrequency() const
{
    return WinSync::Clock::kFrequency;
}

void App::sleepMs(uint32_t ms)
{
    if (timing_.sleep) {
        timing_.sleep(ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

bool App::init(std::function<void()> hideWindow)
{
    hideWindow_ = std::move(hideWindow);
    BgTaskManager::init();
    FileIOTaskManager::init();
    taskManagersStarted_ = true;
    tasks_ = module_->createMainLoopTasks();
    OV_LOGF(Logging::Level::Debug, "App", "Task: Initialising BgTaskManager...\n");
    BgTaskManager::instance()->startThreads("App", 1);
    OV_LOGF(Logging::Level::Debug, "App", "Task: Initialising FileIOTaskManager...\n");
    FileIOTaskManager::instance()->startThreads("FileIO", 1);
    deviceStarted_ = device_->init();
    if (!deviceStarted_ && !quitForced.load()) {
        // Without its renderer the client cannot run: the start ends here,
        // as it does when the tasks do not start.
        OV_LOGF(Logging::Level::Error, "App", "App::init: the render device did not start\n");
        failStartup("the render device did not start");
        return false;
    }
    module_->preInitialize();
    if (!postInitScripts()) {
        return false;
    }
    initCounter_ = counter();
    state = 1;
    return true;
}

bool App::postInitScripts()
{
    if (quitForced.load()) {
        return false;
    }
    std::optional<Concurrency::TaskHandle> job;
    if (Concurrency::taskManagerInitialised.load()) {
        job = Concurrency::scheduleTask(&AppStartupJob::runInit, this, Concurrency::kMainLoopQueue, true);
    } else {
        backgroundInit();
    }
    module_->runStartupScreen(backgroundInitDone);
    const bool waited = !job || job->wait();
    const bool ok = waited && !quitForced.load();
    OV_LOG(Logging::Level::Debug, "Script", "Script initialized = {}\n", ok);
    Script::postInit(ok);
    // The main thread runs above normal priority from here on, where the
    // system permits it.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -1);
    return !quitForced.load();
}

void App::backgroundInit()
{
    const bool started = tasks_->init([this] { return quitForced.load(); });
    if (!started && !quitForced.load()) {
        // Without its tasks the client cannot run; the start-up screen would
        // otherwise wait for a hand-over that never comes.
        OV_LOGF(Logging::Level::Error, "App", "App::bgInitTask: the main-loop tasks did not start\n");
        failStartup("the main-loop tasks did not start");
    }
    if (!quitForced.load()) {
        module_->postInitialize();
    }
    if (Script::isInitialised() && Script::ownerThread() == Script::currentThreadId()) {
        Script::releaseOwnership();
    }
    backgroundInitDone.store(true);
}

void App::failStartup(const char* what)
{
    startupFailure_ = what;
    startupFailed = true;
    quitForced.exchange(true);
}

void App::setFPSLimit(int fps)
{
    OV_LOGF(Logging::Level::Info, "App", "Changing FPS Limit to %d.\n", fps);
    stats.fpsLimit = static_cast<uint32_t>(fps);
    stats.ticksPerFrame = fps == 0 ? 0 : counterFrequency() / static_cast<uint64_t>(fps);
}

void App::changeDrawState(uint8_t newState)
{
    const uint8_t old = worldDrawState.exchange(newState);
    OV_LOG(Logging::Level::Debug, "App", "WorldDraw State {} -> {}\n", old, newState);
}

void App::requestAsyncFrameUpdate(bool on)
{
    asyncRequested_ = on;
}

void App::update(bool active)
{
    if (quitPending && !asyncBusy_.load()) {
        const InterpreterScope interpreter;
        if (quitRequest_) {
            quitRequest_->handleQuit();
        }
        quitPending = false;
    }
    if (!asyncEnabled_ || !asyncBusy_.load()) {
        if (asyncRequested_ && !asyncEnabled_) {
            lastWaitCounter_ = counter();
        }
        asyncEnabled_ = asyncRequested_;
    }
    if (asyncEnabled_) {
        updateFrameAsync(active);
    } else {
        const InterpreterScope interpreter;
        updateFrame(active);
    }
}

void App::beginFrame(bool& deviceOk)
{
    fpsGatherer_.tick(static_cast<double>(counter()) / static_cast<double>(counterFrequency()));
    module_->frameHook(frameHookHandle_);
    deviceOk = device_->beginFrame();
}

void App::updateFrame(bool active)
{
    bool deviceOk = false;
    beginFrame(deviceOk);
    module_->updateTime(stats);
    if (deviceRecreatePending) {
        module_->onRecreateDevice();
        deviceRecreatePending = false;
    }
    if (stats.dt <= 0.f) {
        device_->endFrame();
        return;
    }
    if (active && module_->isUpdateAllowed()) {
        if (deviceOk) {
            module_->beginUIDraw();
        }
        activeSteps(deviceOk);
        module_->update(stats);
        tasks_->update(stats);
        module_->postUpdate(stats);
        if (deviceOk) {
            draw();
            device_->present();
        }
    } else {
        inactiveSteps();
        module_->updateInactive(stats);
        tasks_->updateInactive(stats);
    }
    finishFrame();
}

void App::activeSteps(bool)
{
    if (FrameEvents* events = module_->eventSystem()) {
        events->process();
    }
    completeFinishedTasks();
}

void App::completeFinishedTasks()
{
    if (BgTaskManager* background = BgTaskManager::instance()) {
        background->tick();
    }
    if (FileIOTaskManager* fileIO = FileIOTaskManager::instance()) {
        fileIO->tick();
    }
}

void App::inactiveSteps()
{
    if (FrameEvents* events = module_->eventSystem()) {
        if (events->hasInputFocus()) {
            events->queueFocusLost();
            events->process();
        }
        events->dropFocusAndKeys();
    }
    completeFinishedTasks();
}

void App::finishFrame()
{
    uint64_t now = counter();
    uint32_t sleep = 0;
    if (stats.ticksPerFrame != 0 && now < stats.lastFrameEndCounter + stats.ticksPerFrame) {
        sleep =
            static_cast<uint32_t>((stats.lastFrameEndCounter + stats.ticksPerFrame - now) * 1000 / counterFrequency());
    }
    if (static_cast<int>(sleep) < minFrameSleepMs) {
        sleep = static_cast<uint32_t>(minFrameSleepMs);
    }
    if (sleep != 0) {
        sleepMs(sleep);
        now = counter();
    }
    stats.lastFrameEndCounter = now;
    device_->endFrame();
    ++stats.frameCount;
}

void App::draw()
{
    const bool drawWorld = device_->canDrawWorld() && worldDrawState.load() != 2 && !asyncBusy_.load();
    if (worldDrawState.load() == 1) {
        // Without a back-buffer screenshot to freeze the last frame the
        // stop takes effect at once.
        changeDrawState(2);
    }
    FrameDescription description;
    module_->drawParams(description, drawWorld);
    device_->draw(description, drawWorld);
}

void App::updateFrameAsync(bool active)
{
    bool deviceOk = false;
    beginFrame(deviceOk);
    const bool notBusy = !asyncBusy_.load();
    if (notBusy) {
        module_->updateTime(stats);
        if (deviceRecreatePending) {
            module_->onRecreateDevice();
            deviceRecreatePending = false;
        }
    }
    const uint64_t now = counter();
    waitDt_ = static_cast<float>(static_cast<double>(now - lastWaitCounter_) / static_cast<double>(counterFrequency()));
    lastWaitCounter_ = now;
    if (stats.dt <= 0.f) {
        device_->endFrame();
        return;
    }
    FrameEvents* events = module_->eventSystem();
    if (active && module_->isUpdateAllowed()) {
        if (deviceOk) {
            module_->beginUIDraw();
        }
        if (notBusy) {
            {
                const InterpreterScope interpreter;
                activeSteps(deviceOk);
                module_->update(stats);
            }
            scheduleAsync(true);
            if (!asyncHandle_.wait(kAsyncWaitMs)) {
                tasks_->waitTick(waitDt_);
            }
        } else {
            if (events != nullptr) {
                events->peek();
            }
            tasks_->waitTick(waitDt_);
        }
        if (deviceOk) {
            draw();
            device_->present();
        }
    } else if (!notBusy) {
        if (events != nullptr) {
            events->peek();
        }
    } else {
        {
            const InterpreterScope interpreter;
            inactiveSteps();
            module_->updateInactive(stats);
        }
        scheduleAsync(active);
        asyncHandle_.wait(kAsyncWaitMs);
    }
    finishFrame();
}

void App::scheduleAsync(bool active)
{
    if (asyncScheduled_) {
        asyncHandle_.wait();
    }
    asyncBusy_.store(true);
    asyncActive_ = active;
    asyncStats_ = stats;
    asyncScheduled_ = true;
    if (Concurrency::taskManagerInitialised.load()) {
        asyncHandle_ = Concurrency::scheduleTask(&AppStartupJob::runAsync, this, Concurrency::kMainLoopQueue, true);
    } else {
        asyncHandle_ = Concurrency::TaskHandle();
        runAsync();
    }
}

void App::runAsync()
{
    {
        const InterpreterScope interpreter;
        if (asyncActive_) {
            tasks_->update(asyncStats_);
            module_->postUpdate(asyncStats_);
        } else {
            tasks_->updateInactive(asyncStats_);
        }
    }
    asyncBusy_.store(false);
}

void App::fini()
{
    if (state == 2) {
        return;
    }
    if (asyncScheduled_) {
        asyncHandle_.wait();
        asyncScheduled_ = false;
    }
    if (taskManagersStarted_) {
        BgTaskManager::instance()->stopAll(false, true);
        FileIOTaskManager::instance()->stopAll(false, true);
    }
    module_->fini();
    if (deviceStarted_) {
        device_->flushAndWait();
    }
    quitRequest_.reset();
    if (tasks_) {
        tasks_->fini();
        tasks_.reset();
    }
    module_->postFini();
    module_.reset();
    if (taskManagersStarted_) {
        BgTaskManager::fini();
        FileIOTaskManager::fini();
        taskManagersStarted_ = false;
    }
    if (deviceStarted_) {
        device_->fini();
    }
    if (currentApp == this) {
        currentApp = nullptr;
    }
    state = 2;
}

} // namespace OV
