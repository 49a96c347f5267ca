#pragma once

// The application object: one per process, made by the program entry,
// initialised once the main window exists, updated from the message loop
// whenever no message waits (one frame per call), finalised at shutdown.
// It owns the module, the main-loop task group, the device, the frame
// statistics and the quit flags.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cstdmf/task_handle.h"
#include "ovapp/app_device.h"
#include "ovapp/app_options.h"
#include "ovapp/module.h"
#include "resmgr/data_section.h"

namespace WinSync {
class Clock;
}

namespace OV {

class App;

// Asks the scripts before the program quits.
class IQuitRequest {
public:
    virtual ~IQuitRequest() = default;
    // Marks on the application that a quit was asked.
    virtual void requestQuit() = 0;
    // Runs the script handler; the caller holds the interpreter.
    virtual void handleQuit() = 0;
};

// Frames per second over windows of two seconds, while active.
struct FpsGatherer {
    std::vector<float> samples;
    double lastTime = 0.0;
    double windowTime = 0.0;
    int windowFrames = 0;
    bool active = false;

    void tick(double now);
};

// Where the application reads its time and how it sleeps; tests replace
// both with a simulated clock.
struct AppTiming {
    WinSync::Clock* clock = nullptr;        // null: the system clock
    std::function<void(uint32_t ms)> sleep; // empty: the thread sleeps
};

class App {
public:
    using ModuleFactory = std::function<std::unique_ptr<Module>(App&)>;
    using DeviceFactory = std::function<std::unique_ptr<AppDevice>(App&)>;

    // An empty module factory is fatal (bad_function_call). Without a device
    // factory the application runs without a renderer.
    App(const AppOptions& options, std::string name, DataSectionPtr config, const ModuleFactory& moduleFactory,
        const DeviceFactory& deviceFactory = {}, AppTiming timing = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The current application; null outside construction and fini.
    static App* instance();

    // False when the start-up was aborted (a forced quit, or a task group
    // that did not start).
    bool init(std::function<void()> hideWindow);
    // One iteration of the message loop's idle branch.
    void update(bool active);
    void fini();

    void setFPSLimit(int fps);
    void changeDrawState(uint8_t newState);

    // The asynchronous frame mode asked for; it takes effect between
    // updates.
    void requestAsyncFrameUpdate(bool on);
    bool asyncFrameUpdateEnabled() const { return asyncEnabled_; }
    bool asyncUpdateInFlight() const { return asyncBusy_.load(); }

    void setQuitRequest(std::unique_ptr<IQuitRequest> request) { quitRequest_ = std::move(request); }
    IQuitRequest* quitRequest() const { return quitRequest_.get(); }

    Module& module() { return *module_; }
    IMainLoopTasks* tasks() { return tasks_.get(); }
    AppDevice& device() { return *device_; }
    const DataSectionPtr& config() const { return config_; }
    const std::string& name() const { return name_; }
    const std::string& logFilePath() const { return logFilePath_; }
    // What did not start, for the user; empty unless startupFailed.
    const std::string& startupFailure() const { return startupFailure_; }
    const std::function<void()>& hideWindow() const { return hideWindow_; }
    FpsGatherer& fpsGatherer() { return fpsGatherer_; }
    uint64_t counter() const;
    uint64_t counterFrequency() const;

    FrameStatistics stats;
    std::atomic<bool> quitForced{false};
    std::atomic<bool> backgroundInitDone{false};
    std::atomic<uint8_t> worldDrawState{2}; // 0 drawing, 1 stop requested, 2 stopped
    bool forcePromoFlow = false;
    bool deviceRecreatePending = false;
    bool restartRequested = false;
    bool quitPending = false;
    // The render device or the main-loop tasks did not start: the program
    // ends with an error.
    bool startupFailed = false;
    int state = 0; // 0 constructed, 1 initialised, 2 finalised
    int minFrameSleepMs = 1;

private:
    friend struct AppStartupJob;

    bool postInitScripts();
    void failStartup(const char* what);
    void backgroundInit();
    void updateFrame(bool active);
    void updateFrameAsync(bool active);
    void beginFrame(bool& deviceOk);
    void activeSteps(bool deviceOk);
    void inactiveSteps();
    void finishFrame();
    void completeFinishedTasks();
    void draw();
    void scheduleAsync(bool active);
    void runAsync();
    void sleepMs(uint32_t ms);

    std::string name_;
    std::string optionsText_;
    std::string logFilePath_;
    std::string startupFailure_;
    DataSectionPtr config_;
    AppTiming timing_;
    std::function<void()> hideWindow_;
    std::unique_ptr<AppDevice> device_;
    std::unique_ptr<Module> module_;
    std::unique_ptr<IMainLoopTasks> tasks_;
    std::unique_ptr<IQuitRequest> quitRequest_;
    FpsGatherer fpsGatherer_;
    int64_t frameHookHandle_ = -1;
    uint64_t initCounter_ = 0;
    bool deviceStarted_ = false;
    bool taskManagersStarted_ = false;

    // The asynchronous frame: the task group's update runs on the "Main
    // loop tasks" worker on a private copy of the statistics.
    bool asyncEnabled_ = false;
    bool asyncRequested_ = false;
    std::atomic<bool> asyncBusy_{false};
    bool asyncActive_ = false;
    FrameStatistics asyncStats_;
    Concurrency::TaskHandle asyncHandle_;
    bool asyncScheduled_ = false;
    uint64_t lastWaitCounter_ = 0;
    float waitDt_ = 0.f;
};

} // namespace OV
