#pragma once

#include <atomic>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"

class TaskManager;
struct BackgroundTaskThread;

// Work in two halves: doBackgroundTask runs on a worker of a TaskManager;
// a task that wants its doMainThreadTask run hands itself back with
// TaskManager::addMainThreadTask at the end of its background half, and the
// main thread completes it in TaskManager::tick.
class BackgroundTask : public SafeReferenceCountBase<StandardDeleter> {
public:
    explicit BackgroundTask(const char* name = "Unknown BackgroundTask") : name_(name) {}

    virtual void doBackgroundTask(TaskManager& manager);
    // What the worker calls; it runs the background half.
    virtual void doBackgroundTaskOnThread(TaskManager& manager, BackgroundTaskThread& thread);
    virtual void doMainThreadTask(TaskManager& manager);
    // May be called from the main thread while a worker runs the task; the
    // task looks at isCancelled() when it chooses to.
    virtual void cancel();
    // Called instead of running, for a pending task that the manager drops.
    virtual void discard(TaskManager& manager);

    const char* name() const { return name_; }
    bool isCancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    bool isRunning() const { return running_.load(std::memory_order_relaxed); }

private:
    friend class TaskManager;

    const char* name_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> running_{false};
};

using BackgroundTaskPtr = SmartPointer<BackgroundTask>;
