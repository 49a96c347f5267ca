#include "cstdmf/timer_queue.h"

#include <fmt/format.h>

#include <algorithm>
#include <thread>

#include "cstdmf/timestamp.h"

namespace Concurrency {

TimerQueue::TimerQueue(size_t threadCount, size_t jobCapacity, std::string name, WinSync::Clock& clock)
    : threadCount_(threadCount), jobCapacity_(jobCapacity), name_(std::move(name)), clock_(clock),
      // The slots exist from the start, so jobs may be added before start().
      jobs_(std::make_unique<JobSlot[]>(jobCapacity))
{
}

TimerQueue::~TimerQueue()
{
    stop();
}

void TimerQueue::start()
{
    stopFlag_ = false;
    threads_ = std::make_unique<SimpleThread[]>(threadCount_);
    for (size_t j = 0; j < threadCount_; ++j) {
        const std::string threadName = threadCount_ > 1 ? fmt::format("{} {}", name_, j) : name_;
        threads_[j].init(threadName.c_str(), threadLoop, this);
    }
}

void TimerQueue::stop()
{
    if (!threads_)
        return;
    stopFlag_ = true;
    // Both stay signalled, so no thread sleeps again.
    sleepEvent_.set();
    jobsEvent_.set();
    for (size_t j = 0; j < threadCount_; ++j)
        threads_[j].join();
    threads_.reset();
}

int64_t TimerQueue::addJob(JobFunction function, void* argument, uint32_t periodMs)
{
    size_t index = jobCount_.load();
    do {
        if (index >= jobCapacity_)
            return -1;
    } while (!jobCount_.compare_exchange_weak(index, index + 1));

    JobSlot& slot = jobs_[index];
    slot.function = function;
    slot.argument = argument;
    slot.period = periodMs;
    slot.disabled.exchange(false);
    slot.published.store(true, std::memory_order_release);
    jobsEvent_.set();
    return int64_t(index);
}

void TimerQueue::removeJob(int64_t index)
{
    if (index < 0 || size_t(index) >= jobCount_.load())
        return;
    JobSlot& slot = jobs_[index];
    slot.disabled.exchange(true);
    while (slot.busy.load())
        std::this_thread::yield();
}

int64_t TimerQueue::nowMilliseconds()
{
    return int64_t(double(clock_.counter()) * OVUtil::timestampInfo().millisecondsPerTick);
}

void TimerQueue::threadLoop(void* queue)
{
    static_cast<TimerQueue*>(queue)->runJobs();
}

void TimerQueue::runJobs()
{
    while (!stopFlag_) {
        const size_t count = jobCount_.load();
        if (count == 0) {
            jobsEvent_.wait();
            continue;
        }

        const int64_t now = nowMilliseconds();
        JobSlot* chosen = nullptr;
        int64_t chosenOverdue = 0;
        for (size_t i = 0; i < count; ++i) {
            JobSlot& slot = jobs_[i];
            if (slot.busy.load() || !slot.published.load(std::memory_order_acquire))
                continue;
            const int64_t overdue = now - int64_t(slot.period) - slot.lastRun.load();
            if (!chosen || overdue > chosenOverdue) {
                chosen = &slot;
                chosenOverdue = overdue;
            }
        }
        if (!chosen)
            continue;
        if (chosenOverdue < 0) {
            sleepEvent_.wait(uint32_t(std::min<int64_t>(-chosenOverdue, kMaxSleepMs)), clock_);
            continue;
        }
        bool idle = false;
        if (!chosen->busy.compare_exchange_strong(idle, true))
            continue;
        if (!chosen->disabled.load())
            chosen->function(chosen->argument);
        chosen->lastRun.exchange(now);
        chosen->busy.exchange(false);
    }
}

} // namespace Concurrency
