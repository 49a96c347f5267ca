#include "cstdmf/task_manager.h"

#include <fmt/format.h>

#include <chrono>
#include <climits>
#include <thread>

#include "cstdmf/log.h"
#include "winsync/event.h"

namespace {

std::atomic<int32_t> workersStartedInProcess{0};

// Sent to the main thread by a worker that has left its loop.
class ThreadFinisher : public BackgroundTask {
public:
    explicit ThreadFinisher(BackgroundTaskThread* thread) : BackgroundTask("ThreadFinisher"), thread_(thread) {}
    void doMainThreadTask(TaskManager& manager) override { manager.onThreadFinished(thread_); }

private:
    BackgroundTaskThread* thread_;
};

// One entry per worker at the lowest priority: each worker takes one and
// waits there for the others, so once all have arrived everything queued
// before has been done.
class BackgroundCompletionBarrier : public BackgroundTask {
public:
    BackgroundCompletionBarrier() : BackgroundTask("BackgroundCompletionBarrier") {}
    void doBackgroundTask(TaskManager& manager) override
    {
        if (arrived_.fetch_add(1) + 1 == manager.numThreads())
            event_.set();
        else
            event_.wait();
    }
    void waitForAll() { event_.wait(); }

private:
    WinSync::Event event_{WinSync::Event::Reset::Manual};
    std::atomic<int32_t> arrived_{0};
};

} // namespace

void TaskManager::BackgroundTaskList::push(BackgroundTaskPtr task, int32_t priority)
{
    {
        std::lock_guard guard(mutex_);
        auto position = entries_.end();
        while (position != entries_.begin() && std::prev(position)->priority < priority)
            --position;
        entries_.insert(position, Entry{priority, std::move(task)});
        ++count_;
        if (count_ >= nextWarning_) {
            OV_LOGF(Logging::Level::Info, "CStdMF",
                    "TaskManager::BackgroundTaskList::push: Task list has %d pending tasks. The warning size is %d.\n",
                    int(count_), int(kWarningSize));
            nextWarning_ += kWarningStep;
        }
    }
    semaphore_.release();
}

BackgroundTaskPtr TaskManager::BackgroundTaskList::pull()
{
    semaphore_.acquire();
    std::lock_guard guard(mutex_);
    BackgroundTaskPtr task = std::move(entries_.front().task);
    entries_.pop_front();
    --count_;
    if (count_ < kWarningSize && nextWarning_ != kWarningSize) {
        OV_LOGF(Logging::Level::Debug, "CStdMF",
                "TaskManager::BackgroundTaskList::pull: Task list has returned to below the warning size.\n");
        nextWarning_ = kWarningSize;
    }
    return task;
}

void TaskManager::BackgroundTaskList::discardPending(TaskManager& manager)
{
    int32_t stopMarkers = 0;
    std::vector<BackgroundTaskPtr> dropped;
    {
        std::lock_guard guard(mutex_);
        while (count_ > 0 && semaphore_.try_acquire()) {
            Entry& front = entries_.front();
            if (front.task)
                front.task->discard(manager);
            else
                ++stopMarkers;
            dropped.push_back(std::move(front.task));
            entries_.pop_front();
            --count_;
        }
    }
    for (int32_t i = 0; i < stopMarkers; ++i)
        push(nullptr, kDefaultPriority);
}

size_t TaskManager::BackgroundTaskList::size() const
{
    std::lock_guard guard(mutex_);
    return count_;
}

TaskManager::TaskManager() = default;

TaskManager::~TaskManager()
{
    shutDown();
    for (auto& thread : threads_) {
        if (thread) {
            thread->currentTask.reset();
            thread->thread.join();
            thread.reset();
        }
    }
}

int32_t TaskManager::workersStarted()
{
    return workersStartedInProcess.load();
}

void TaskManager::startThreads(const std::string& baseName, int32_t count)
{
    if (numThreads_ + count > kMaxThreads) {
        OV_LOGF(Logging::Level::Error, "CStdMF",
                "TaskManager::startThreads: trying to start too many threads (%d), limit = %d\n", count, kMaxThreads);
        count = kMaxThreads - numThreads_;
    }
    threadsToStop_ += count;
    numThreads_ += count;

    for (int32_t i = 0; i < count; ++i) {
        const std::string name = fmt::format("{} ({})", baseName, workersStartedInProcess.fetch_add(1));
        int32_t slot = 0;
        while (threads_[slot])
            ++slot;
        auto thread = std::make_unique<BackgroundTaskThread>();
        thread->index = slot;
        thread->manager = this;
        threads_[slot] = std::move(thread);
        if (!threads_[slot]->thread.init(name.c_str(), workerBody, threads_[slot].get()).started()) {
            // A worker that never ran will never send its finisher.
            threads_[slot].reset();
            --threadsToStop_;
            --numThreads_;
        }
    }
}

void TaskManager::workerBody(void* argument)
{
    auto* self = static_cast<BackgroundTaskThread*>(argument);
    TaskManager& manager = *self->manager;
    for (;;) {
        BackgroundTaskPtr task = manager.pendingTasks_.pull();
        if (!task)
            break;
        ++manager.numBusyThreads_;
        {
            std::lock_guard guard(self->taskMutex);
            self->currentTask = task;
        }
        task->running_ = true;
        task->doBackgroundTaskOnThread(manager, *self);
        task->running_ = false;
        {
            std::lock_guard guard(self->taskMutex);
            self->currentTask.reset();
        }
        --manager.numBusyThreads_;
    }
    std::lock_guard guard(manager.completedMutex_);
    manager.completedTasks_.push_back(BackgroundTaskPtr(new ThreadFinisher(self)));
}

bool TaskManager::addBackgroundTask(BackgroundTaskPtr task, int32_t priority)
{
    if (!acceptsTasks())
        return false;
    pendingTasks_.push(std::move(task), priority);
    return true;
}

bool TaskManager::addMainThreadTask(BackgroundTaskPtr task)
{
    if (!acceptsTasks())
        return false;
    std::lock_guard guard(completedMutex_);
    completedTasks_.push_back(std::move(task));
    return true;
}

void TaskManager::tick()
{
    {
        std::lock_guard guard(completedMutex_);
        completedTasks_.swap(completingTasks_);
    }
    for (BackgroundTaskPtr& task : completingTasks_)
        task->doMainThreadTask(*this);
    completingTasks_.clear();
}

void TaskManager::stopAll(bool discardPending, bool waitForThreads)
{
    isStopping_.exchange(true);
    if (discardPending)
        pendingTasks_.discardPending(*this);

    for (int32_t i = 0; i < threadsToStop_; ++i)
        pendingTasks_.push(nullptr, kDefaultPriority);
    threadsToStop_ = 0;

    if (waitForThreads && numThreads_ > 0) {
        OV_LOGF(Logging::Level::Trace, "CStdMF", "TaskManager::stopAll: Waiting for threads: %d\n", int(numThreads_));
        tick();
        while (numThreads_ > 0) {
            if (discardPending && numBusyThreads_ != 0) {
                for (auto& thread : threads_) {
                    if (!thread)
                        continue;
                    BackgroundTaskPtr running;
                    {
                        std::lock_guard guard(thread->taskMutex);
                        running = thread->currentTask;
                    }
                    if (running)
                        running->cancel();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            tick();
        }
    }

    if (discardPending)
        pendingTasks_.discardPending(*this);
    tick();
    isStopping_.exchange(false);
}

void TaskManager::shutDown()
{
    bool running = true;
    if (!isRunning_.compare_exchange_strong(running, false))
        return;
    isShuttingDown_.exchange(true);
    stopAll(false, true);
    isShuttingDown_.exchange(false);
}

void TaskManager::onThreadFinished(BackgroundTaskThread* thread)
{
    --numThreads_;
    std::unique_ptr<BackgroundTaskThread> record = std::move(threads_[thread->index]);
    record->currentTask.reset();
    record->thread.join();
    record.reset();
    OV_LOGF(Logging::Level::Trace, "CStdMF", "TaskManager::onThreadFinished: Thread finished. %d remaining\n",
            int(numThreads_));
}

void TaskManager::waitForBackgroundTasks()
{
    const int32_t workers = numThreads_;
    if (workers == 0)
        return;
    SmartPointer<BackgroundCompletionBarrier> barrier(new BackgroundCompletionBarrier);
    if (!acceptsTasks())
        return;
    for (int32_t i = 0; i < workers; ++i)
        pendingTasks_.push(barrier, INT_MIN);
    barrier->waitForAll();
}
