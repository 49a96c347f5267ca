#include "cstdmf/task_system.h"

#include <algorithm>
#include <memory>

#include "cstdmf/log.h"
#include "cstdmf/processor_count.h"
#include "cstdmf/timer_queue.h"

namespace Concurrency {

TaskQueue* taskQueues[kQueueCount] = {};
std::atomic<bool> taskManagerInitialised{false};

namespace {
std::unique_ptr<TimerQueue> processTimerQueue;
} // namespace

WorkerCounts workerCounts(uint32_t logicalProcessors)
{
    return {std::min<uint32_t>(logicalProcessors, 8),
            std::min<uint32_t>(std::max<uint32_t>(logicalProcessors / 2, 1), 8)};
}

void initTaskManager()
{
    initTaskManager(logicalProcessorCount(), physicalCoreCount());
}

void initTaskManager(uint32_t logicalProcessors, uint64_t physicalCores)
{
    if (taskManagerInitialised)
        return;
    OV_LOGF(Logging::Level::Info, nullptr, "Initializing Quenlo task manager with %d physical and %d logical cores\n",
            int(physicalCores), int(logicalProcessors));

    processTimerQueue = std::make_unique<TimerQueue>(1, 16, "Timer queue thread");
    const WorkerCounts counts = workerCounts(logicalProcessors);
    taskQueues[kImmediateQueue] = new TaskQueue("Immediate queue", counts.immediate);
    taskQueues[kBackgroundQueue] = new TaskQueue("Background queue", counts.background);
    taskQueues[kMainLoopQueue] = new TaskQueue("Main loop tasks", 1);

    processTimerQueue->start();
    for (TaskQueue* queue : taskQueues)
        queue->start();
    taskManagerInitialised = true;
}

void finiTaskManager()
{
    taskManagerInitialised = false;
    for (TaskQueue*& queue : taskQueues) {
        if (queue) {
            queue->stop(false);
            delete queue;
            queue = nullptr;
        }
    }
    if (processTimerQueue) {
        processTimerQueue->stop();
        processTimerQueue.reset();
    }
}

TimerQueue* timerQueue()
{
    return processTimerQueue.get();
}

TaskHandle scheduleTask(TaskFunction function, void* argument, uint8_t queueIndex, bool waitable)
{
    const TaskHandle scheduled = taskQueues[queueIndex]->scheduleTask(function, argument, waitable);
    return TaskHandle(queueIndex, scheduled.task());
}

} // namespace Concurrency
