#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "cstdmf/task_handle.h"
#include "cstdmf/task_queue.h"

// The process-wide task queues and timer queue, made at start-up before any
// task is scheduled and taken down on every exit path.
namespace Concurrency {

class TimerQueue;

inline constexpr size_t kQueueCount = 3;
inline constexpr uint8_t kImmediateQueue = 0;
inline constexpr uint8_t kBackgroundQueue = 1;
inline constexpr uint8_t kMainLoopQueue = 2;

// "Immediate queue", "Background queue" and "Main loop tasks", by index.
extern TaskQueue* taskQueues[kQueueCount];
// True while the queues run; code that finds it false does its work inline.
extern std::atomic<bool> taskManagerInitialised;

struct WorkerCounts {
    uint32_t immediate;
    uint32_t background;
};
// Immediate: min(logical, 8); background: min(max(logical / 2, 1), 8).
WorkerCounts workerCounts(uint32_t logicalProcessors);

// Uses the machine's processor counts.
void initTaskManager();
void initTaskManager(uint32_t logicalProcessors, uint64_t physicalCores);
void finiTaskManager();

// "Timer queue thread" (1 thread, 16 job slots); null outside init and fini.
TimerQueue* timerQueue();

TaskHandle scheduleTask(TaskFunction function, void* argument, uint8_t queueIndex, bool waitable);

} // namespace Concurrency
