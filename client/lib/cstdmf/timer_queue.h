#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "cstdmf/simple_thread.h"
#include "winsync/event.h"

namespace Concurrency {

// Runs periodic jobs on its own threads. The thread runs the most overdue
// job, then sleeps until the next falls due, at most a second at a time. A
// job's period runs from the start of one run to the start of the next.
//
// Job slots are handed out once and never reused: a queue takes at most
// jobCapacity jobs over its whole life.
class TimerQueue {
public:
    using JobFunction = void (*)(void* argument);

    // The longest single sleep of a queue thread, in milliseconds.
    static constexpr uint32_t kMaxSleepMs = 1000;

    TimerQueue(size_t threadCount, size_t jobCapacity, std::string name,
               WinSync::Clock& clock = WinSync::Clock::system());
    TimerQueue(const TimerQueue&) = delete;
    TimerQueue& operator=(const TimerQueue&) = delete;
    ~TimerQueue();

    // Starts the threads; once per queue. With one thread it carries the
    // queue's name, with more "<name> <n>" numbered from 0.
    void start();
    // Stops and joins the threads.
    void stop();

    // Any thread. The first run comes at once. Returns the job's slot index,
    // or -1 when every slot has already been handed out.
    int64_t addJob(JobFunction function, void* argument, uint32_t periodMs);
    // Returns once the job can no longer run (after a run in progress has
    // finished). Must not be called from a job of this queue for itself.
    void removeJob(int64_t index);

    const std::string& name() const { return name_; }

private:
    struct JobSlot {
        JobFunction function = nullptr;
        void* argument = nullptr;
        uint32_t period = 0;
        std::atomic<int64_t> lastRun{0};
        std::atomic<bool> busy{false};
        std::atomic<bool> disabled{false};
        // Set once the fields above are filled; until then the thread must
        // not see the slot, although its index is already handed out.
        std::atomic<bool> published{false};
    };

    static void threadLoop(void* queue);
    void runJobs();
    int64_t nowMilliseconds();

    const size_t threadCount_;
    const size_t jobCapacity_;
    const std::string name_;
    WinSync::Clock& clock_;
    WinSync::Event sleepEvent_{WinSync::Event::Reset::Manual};
    WinSync::Event jobsEvent_{WinSync::Event::Reset::Manual};
    std::unique_ptr<SimpleThread[]> threads_;
    std::unique_ptr<JobSlot[]> jobs_;
    std::atomic<size_t> jobCount_{0};
    std::atomic<bool> stopFlag_{false};
};

} // namespace Concurrency
