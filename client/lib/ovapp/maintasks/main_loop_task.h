#pragma once

// One main-loop task: started in the start-up job, called every frame,
// stopped at shutdown. Its initialised flag changes only by atomic exchange
// because the main thread reads it while the start-up job runs.

#include <atomic>
#include <string>

#include "ovapp/frame_statistics.h"

class MainLoopTask {
public:
    virtual ~MainLoopTask() = default;

    // Sets the initialised flag; false stops the start-up.
    virtual bool init()
    {
        initialised.exchange(true);
        return true;
    }
    virtual void fini() { initialised.exchange(false); }
    // Called instead of the update while an asynchronous update still runs.
    virtual void waitTick(float) {}
    virtual void update(const OV::FrameStatistics& stats) = 0;
    virtual void updateInactive(const OV::FrameStatistics& stats) { update(stats); }
    // "class " and the task's qualified class name.
    virtual std::string name() const = 0;

    std::atomic<bool> initialised{false};
};
