#pragma once

#include <atomic>
#include <thread>

#include "cstdmf/background_task.h"

// Holds the worker that runs it until the test opens it; `entered` tells
// that a worker is held.
class GateTask : public BackgroundTask {
public:
    void doBackgroundTask(TaskManager&) override
    {
        entered = true;
        while (!open)
            std::this_thread::yield();
    }
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
};
