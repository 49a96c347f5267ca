#include <dirent.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cstdmf/timer_queue.h"
#include "winsync/perf_clock.h"

namespace Concurrency {
namespace {

constexpr int64_t kTicksPerMs = 10'000;
constexpr int64_t kStartMs = 1'000'000;

// Records when each job ran, on the queue's simulated time.
struct RunLog {
    explicit RunLog(WinSync::SimulatedClock& c) : clock(c) {}
    WinSync::SimulatedClock& clock;
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::pair<int, int64_t>> runs; // job id, ms since start

    void record(int job)
    {
        std::lock_guard guard(mutex);
        runs.emplace_back(job, clock.counter() / kTicksPerMs - kStartMs);
        cv.notify_all();
    }
    std::vector<std::pair<int, int64_t>> waitForRuns(size_t count)
    {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return runs.size() >= count; });
        return {runs.begin(), runs.begin() + long(count)};
    }
};

struct Job {
    RunLog* log;
    int id;
    int64_t busyMs = 0;
};

void runJob(void* argument)
{
    auto* job = static_cast<Job*>(argument);
    job->log->record(job->id);
    if (job->busyMs)
        job->log->clock.advanceMilliseconds(job->busyMs);
}

class TimerQueueTest : public ::testing::Test {
protected:
    WinSync::SimulatedClock clock{kStartMs * kTicksPerMs, /*autoAdvance=*/true};
    RunLog log{clock};
};

TEST_F(TimerQueueTest, JobRunsAtOnceThenOnePeriodFromStartToStart)
{
    TimerQueue queue(1, 16, "Timer queue thread", clock);
    Job job{&log, 1, 0};
    queue.start();
    EXPECT_EQ(queue.addJob(runJob, &job, 20), 0);
    const auto runs = log.waitForRuns(4);
    queue.stop();
    EXPECT_EQ(runs, (std::vector<std::pair<int, int64_t>>{{1, 0}, {1, 20}, {1, 40}, {1, 60}}));
}

TEST_F(TimerQueueTest, RunLongerThanThePeriodIsFollowedAtOnce)
{
    TimerQueue queue(1, 16, "Timer queue thread", clock);
    Job job{&log, 1, 50};
    queue.addJob(runJob, &job, 20);
    queue.start();
    const auto runs = log.waitForRuns(3);
    queue.stop();
    EXPECT_EQ(runs, (std::vector<std::pair<int, int64_t>>{{1, 0}, {1, 50}, {1, 100}}));
}

TEST_F(TimerQueueTest, MostOverdueJobRunsFirstAndTheLowerSlotWinsATie)
{
    TimerQueue queue(1, 16, "Timer queue thread", clock);
    Job slow{&log, 1, 0}, fast{&log, 2, 0}, fastToo{&log, 3, 0};
    queue.addJob(runJob, &slow, 30);
    queue.addJob(runJob, &fast, 10);
    queue.addJob(runJob, &fastToo, 10);
    queue.start();
    const auto runs = log.waitForRuns(3);
    queue.stop();
    EXPECT_EQ(runs, (std::vector<std::pair<int, int64_t>>{{2, 0}, {3, 0}, {1, 0}}));
}

TEST_F(TimerQueueTest, ThreadSleepsAtMostOneSecondAtATime)
{
    TimerQueue queue(1, 16, "Timer queue thread", clock);
    Job job{&log, 1, 0};
    queue.addJob(runJob, &job, 5000);
    queue.start();
    const auto runs = log.waitForRuns(2);
    queue.stop();
    EXPECT_EQ(runs[1].second, 5000);
    const std::vector<uint32_t> waits = clock.requestedWaits();
    ASSERT_GE(waits.size(), 5u);
    EXPECT_EQ(std::vector<uint32_t>(waits.begin(), waits.begin() + 5), std::vector<uint32_t>(5, 1000u));
}

TEST_F(TimerQueueTest, JobsBeyondTheSlotCountAreRefused)
{
    TimerQueue queue(1, 2, "Timer queue thread", clock);
    Job job{&log, 1, 0};
    EXPECT_EQ(queue.addJob(runJob, &job, 1000), 0);
    EXPECT_EQ(queue.addJob(runJob, &job, 1000), 1);
    EXPECT_EQ(queue.addJob(runJob, &job, 1000), -1);
    EXPECT_EQ(queue.addJob(runJob, &job, 1000), -1);
}

struct BlockingJob {
    std::atomic<int> calls{0};
    std::atomic<bool> release{false};
};

void runBlockingJob(void* argument)
{
    auto* job = static_cast<BlockingJob*>(argument);
    ++job->calls;
    while (!job->release)
        std::this_thread::yield();
}

TEST_F(TimerQueueTest, RemovingARunningJobWaitsForTheRunAndStopsTheJob)
{
    TimerQueue queue(1, 16, "Timer queue thread", clock);
    BlockingJob job;
    queue.start();
    const int64_t index = queue.addJob(runBlockingJob, &job, 10);
    while (job.calls == 0)
        std::this_thread::yield();
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        queue.removeJob(index);
        removed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(removed.load());
    job.release = true;
    remover.join();
    // Let the thread pass the disabled slot a few times.
    const size_t waitsBefore = clock.requestedWaits().size();
    while (clock.requestedWaits().size() < waitsBefore + 5)
        std::this_thread::yield();
    queue.stop();
    EXPECT_EQ(job.calls.load(), 1);
}

std::multiset<std::string> threadNames()
{
    std::multiset<std::string> names;
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        names.insert(name);
    }
    closedir(tasks);
    return names;
}

TEST_F(TimerQueueTest, ThreadsCarryTheQueueNameNumberedFromZeroWhenSeveral)
{
    TimerQueue single(1, 1, "Timer queue thread", clock);
    TimerQueue pair(2, 1, "Netq", clock);
    single.start();
    pair.start();
    const auto names = threadNames();
    single.stop();
    pair.stop();
    EXPECT_EQ(names.count("Timer queue thr"), 1u);
    EXPECT_EQ(names.count("Netq 0"), 1u);
    EXPECT_EQ(names.count("Netq 1"), 1u);
}

} // namespace
} // namespace Concurrency
