#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <vector>

#include "cstdmf/background_task.h"
#include "cstdmf/simple_thread.h"

class TaskManager;

// One worker of a TaskManager.
struct BackgroundTaskThread {
    SimpleThread thread;
    int32_t index = 0;
    // The task being run, null between tasks; guarded by taskMutex, since
    // the main thread cancels it while the worker runs it.
    BackgroundTaskPtr currentTask;
    std::mutex taskMutex;
    TaskManager* manager = nullptr;
};

// Runs background tasks on a few named workers, highest priority first and
// first come first served among equals, and completes them on the main
// thread once per frame (tick). Only the main thread starts, ticks and
// stops a manager; any thread may add tasks.
class TaskManager {
public:
    static constexpr int32_t kMaxThreads = 16;
    static constexpr int32_t kDefaultPriority = 64;

    // Tasks waiting for a worker, with a warning when the list grows long.
    class BackgroundTaskList {
    public:
        static constexpr uint32_t kWarningSize = 1000;
        static constexpr uint32_t kWarningStep = 100;

        // A null task is a stop marker for one worker.
        void push(BackgroundTaskPtr task, int32_t priority);
        // Blocks until an entry exists; null for a stop marker.
        BackgroundTaskPtr pull();
        // Drops the pending tasks (their discard runs) but keeps the stop
        // markers among them.
        void discardPending(TaskManager& manager);
        size_t size() const;

    private:
        struct Entry {
            int32_t priority;
            BackgroundTaskPtr task;
        };
        std::list<Entry> entries_;
        size_t count_ = 0;
        uint32_t nextWarning_ = kWarningSize;
        mutable std::mutex mutex_;
        // Counts the entries not yet claimed by a worker.
        std::counting_semaphore<0x7FFFFFFF> semaphore_{0};
    };

    TaskManager();
    TaskManager(const TaskManager&) = delete;
    TaskManager& operator=(const TaskManager&) = delete;
    // Runs the shutdown sequence if it has not run.
    virtual ~TaskManager();

    // Starts count more workers named "<baseName> (<n>)", n counting every
    // worker the process has started; at most kMaxThreads run at once.
    void startThreads(const std::string& baseName, int32_t count);

    // The task is queued while the manager accepts tasks and dropped
    // otherwise; answers whether it was queued.
    bool addBackgroundTask(BackgroundTaskPtr task, int32_t priority = kDefaultPriority);
    // Hands a task back for its main-thread half; dropped (false) while the
    // manager does not accept tasks.
    bool addMainThreadTask(BackgroundTaskPtr task);
    // Main thread: runs the main-thread halves of the tasks handed back.
    void tick();
    // Stops the workers; tasks of the stop markers' priority (64) or higher
    // queued before the call still run.
    virtual void stopAll(bool discardPending, bool waitForThreads);
    // Returns once every worker has finished everything queued before.
    void waitForBackgroundTasks();
    // Stops the manager for good: it accepts nothing afterwards.
    void shutDown();

    // Main thread: a worker has left; join it.
    void onThreadFinished(BackgroundTaskThread* thread);

    bool acceptsTasks() const { return isRunning_ && !isShuttingDown_ && !isStopping_; }
    int32_t numThreads() const { return numThreads_; }
    size_t pendingCount() const { return pendingTasks_.size(); }

    // Workers started by every manager of the process so far.
    static int32_t workersStarted();

private:
    static void workerBody(void* thread);

    BackgroundTaskList pendingTasks_;
    std::vector<BackgroundTaskPtr> completedTasks_;
    std::vector<BackgroundTaskPtr> completingTasks_;
    std::mutex completedMutex_;
    std::atomic<int32_t> numThreads_{0};
    int32_t threadsToStop_ = 0;
    std::unique_ptr<BackgroundTaskThread> threads_[kMaxThreads];
    std::atomic<int32_t> numBusyThreads_{0};
    std::atomic<bool> isRunning_{true};
    std::atomic<bool> isShuttingDown_{false};
    std::atomic<bool> isStopping_{false};
};
