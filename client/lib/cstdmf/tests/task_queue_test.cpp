#include <atomic>
#include <chrono>
#include <latch>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cstdmf/simple_thread.h"
#include "cstdmf/task_queue.h"
#include "cstdmf/task_system.h"
#include "cstdmf/timer_queue.h"
#include "scoped_capture.h"

namespace Concurrency {
namespace {

void increment(const TaskContext* context)
{
    ++*static_cast<std::atomic<int>*>(context->argument);
}

void waitForRelease(const TaskContext* context)
{
    auto* release = static_cast<std::atomic<bool>*>(context->argument);
    while (!release->load())
        std::this_thread::yield();
}

struct OrderLog {
    std::mutex mutex;
    std::vector<int> order;
};
struct Ordered {
    OrderLog* log;
    int id;
};
void recordOrder(const TaskContext* context)
{
    auto* entry = static_cast<Ordered*>(context->argument);
    std::lock_guard guard(entry->log->mutex);
    entry->log->order.push_back(entry->id);
}

TEST(TaskQueueTest, RunsEveryScheduledTaskAndReturnsThemToThePool)
{
    TaskQueue queue("Test queue", 4);
    queue.start();
    std::atomic<int> count{0};
    for (int i = 0; i < 10000; ++i)
        queue.scheduleTask(increment, &count, false);
    TaskHandle last = queue.scheduleTask(increment, &count, true);
    EXPECT_TRUE(last.wait());
    queue.stop(true);
    EXPECT_EQ(count.load(), 10001);
    EXPECT_EQ(queue.freeTaskCount(), TaskQueue::kTaskCount);
}

TEST(TaskQueueTest, PolledWaitOnARunningTaskIsFalseThenAnInfiniteWaitReturnsItToThePool)
{
    TaskQueue queue("Test queue", 1);
    queue.start();
    std::atomic<bool> release{false};
    TaskHandle handle = queue.scheduleTask(waitForRelease, &release, true);
    EXPECT_FALSE(handle.wait(0));
    EXPECT_NE(handle.task(), nullptr);
    EXPECT_FALSE(handle.done());
    release = true;
    EXPECT_TRUE(handle.wait(WinSync::kInfinite));
    EXPECT_EQ(handle.task(), nullptr);
    EXPECT_EQ(queue.freeTaskCount(), TaskQueue::kTaskCount);
    EXPECT_TRUE(handle.wait(0));
    EXPECT_TRUE(handle.done());
    queue.stop(true);
}

TEST(TaskQueueTest, CompletedTaskStaysSignalledUntilItsNextScheduling)
{
    TaskQueue queue("Test queue", 1); // never started: tasks run in stop
    std::atomic<int> count{0};
    TaskHandle handle = queue.scheduleTask(increment, &count, true);
    Task* task = handle.task();
    queue.stop(true);
    EXPECT_EQ(task->event.wait(0), WinSync::WaitResult::Signalled);
    EXPECT_TRUE(handle.wait(0));
    // The pool hands out tasks in ring order, so this one comes round again
    // after every other task has been taken once.
    Task* again = nullptr;
    std::vector<TaskHandle> held;
    for (size_t i = 0; i < TaskQueue::kTaskCount && again != task; ++i) {
        held.push_back(queue.scheduleTask(increment, &count, true));
        if (held.back().task() == task)
            again = task;
    }
    ASSERT_EQ(again, task);
    EXPECT_EQ(task->event.wait(0), WinSync::WaitResult::Timeout);
    queue.stop(true);
    for (TaskHandle& h : held)
        EXPECT_TRUE(h.wait(0));
}

TEST(TaskQueueTest, StopRunsTheReadyTasksInRingOrderOnlyWhenAsked)
{
    OrderLog log;
    Ordered entries[3] = {{&log, 1}, {&log, 2}, {&log, 3}};
    {
        TaskQueue queue("Test queue", 2);
        for (Ordered& entry : entries)
            queue.scheduleTask(recordOrder, &entry, false);
        queue.stop(false);
        EXPECT_TRUE(log.order.empty());
        queue.stop(true);
        EXPECT_EQ(log.order, (std::vector<int>{1, 2, 3}));
    }
}

TEST(TaskQueueTest, ReturningATaskToAFullPoolDropsItAndLogs)
{
    TaskQueue queue("Test queue", 1);
    std::atomic<int> count{0};
    TaskHandle handle = queue.scheduleTask(increment, &count, true);
    Task* task = handle.task();
    queue.stop(true);
    EXPECT_TRUE(handle.wait());
    Logging::testing::ScopedCapture capture;
    queue.moveTaskIntoPool(task);
    const auto records = capture.matching("failed to put task to taskPool");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].text.find("; used queue size: 2048 / 2048;\n"), std::string::npos) << records[0].text;
    EXPECT_EQ(records[0].level, Logging::Level::Error);
    EXPECT_EQ(records[0].functionName, "Concurrency::TaskQueue::moveTaskIntoPool");
    EXPECT_EQ(queue.freeTaskCount(), TaskQueue::kTaskCount);
}

TEST(TaskQueueTest, AllTasksOutstandingBlockTheNextSchedulingUntilOneIsWaitedFor)
{
    TaskQueue queue("Test queue", 2);
    queue.start();
    std::atomic<int> count{0};
    std::vector<TaskHandle> handles;
    for (size_t i = 0; i < TaskQueue::kTaskCount; ++i)
        handles.push_back(queue.scheduleTask(increment, &count, true));
    std::atomic<bool> scheduled{false};
    std::thread late([&] {
        queue.scheduleTask(increment, &count, false);
        scheduled = true;
    });
    // Give the late scheduler the chance to get through wrongly.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(scheduled.load());
    EXPECT_TRUE(handles[0].wait());
    late.join();
    EXPECT_TRUE(scheduled.load());
    for (TaskHandle& handle : handles)
        EXPECT_TRUE(handle.wait());
    queue.stop(true);
    EXPECT_EQ(count.load(), int(TaskQueue::kTaskCount) + 1);
}

TEST(TaskSystemTest, WorkerCountsFollowTheLogicalProcessorCount)
{
    const struct {
        uint32_t logical, immediate, background;
    } cases[] = {{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 2}, {8, 8, 4}, {12, 8, 6}, {16, 8, 8}, {64, 8, 8}};
    for (const auto& c : cases) {
        const WorkerCounts counts = workerCounts(c.logical);
        EXPECT_EQ(counts.immediate, c.immediate) << c.logical;
        EXPECT_EQ(counts.background, c.background) << c.logical;
    }
}

// Holds one task on each worker of a queue at once, so every worker reports.
struct NameProbe {
    std::latch* allArrived;
    std::mutex* mutex;
    std::set<std::string>* names;
};
void reportThreadName(const TaskContext* context)
{
    auto* probe = static_cast<NameProbe*>(context->argument);
    {
        std::lock_guard guard(*probe->mutex);
        probe->names->insert(SimpleThread::currentName());
    }
    probe->allArrived->arrive_and_wait();
}

std::set<std::string> workerNames(uint8_t queueIndex)
{
    const uint32_t workers = taskQueues[queueIndex]->workerCount();
    std::latch allArrived(workers);
    std::mutex mutex;
    std::set<std::string> names;
    NameProbe probe{&allArrived, &mutex, &names};
    std::vector<TaskHandle> handles;
    for (uint32_t i = 0; i < workers; ++i)
        handles.push_back(scheduleTask(reportThreadName, &probe, queueIndex, true));
    for (TaskHandle& handle : handles)
        handle.wait();
    return names;
}

void recordTimerThreadName(void* argument)
{
    auto* name = static_cast<std::pair<std::mutex, std::string>*>(argument);
    std::lock_guard guard(name->first);
    name->second = SimpleThread::currentName();
}

TEST(TaskSystemTest, TwelveProcessorsGiveEightImmediateAndSixBackgroundWorkersNamedFromOne)
{
    Logging::testing::ScopedCapture capture;
    initTaskManager(12, 6);
    EXPECT_TRUE(taskManagerInitialised);
    std::set<std::string> immediate = workerNames(kImmediateQueue);
    std::set<std::string> background = workerNames(kBackgroundQueue);
    std::set<std::string> mainLoop = workerNames(kMainLoopQueue);
    std::pair<std::mutex, std::string> timerName;
    ASSERT_NE(timerQueue(), nullptr);
    timerQueue()->addJob(recordTimerThreadName, &timerName, 1000);
    for (;;) {
        std::lock_guard guard(timerName.first);
        if (!timerName.second.empty())
            break;
    }
    finiTaskManager();
    EXPECT_FALSE(taskManagerInitialised);
    EXPECT_EQ(taskQueues[0], nullptr);
    EXPECT_EQ(timerQueue(), nullptr);

    std::set<std::string> expectedImmediate, expectedBackground;
    for (int i = 1; i <= 8; ++i)
        expectedImmediate.insert("Immediate queue thread " + std::to_string(i));
    for (int i = 1; i <= 6; ++i)
        expectedBackground.insert("Background queue thread " + std::to_string(i));
    EXPECT_EQ(immediate, expectedImmediate);
    EXPECT_EQ(background, expectedBackground);
    EXPECT_EQ(mainLoop, std::set<std::string>{"Main loop tasks thread"});
    EXPECT_EQ(timerName.second, "Timer queue thread");

    const auto records = capture.matching("Initializing Quenlo task manager");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "Initializing Quenlo task manager with 6 physical and 12 logical cores\n");
    EXPECT_EQ(records[0].functionName, "Concurrency::initTaskManager");
}

TEST(TaskSystemTest, OneProcessorGivesUnnumberedSingleWorkers)
{
    initTaskManager(1, 1);
    std::set<std::string> immediate = workerNames(kImmediateQueue);
    std::set<std::string> background = workerNames(kBackgroundQueue);
    finiTaskManager();
    EXPECT_EQ(immediate, std::set<std::string>{"Immediate queue thread"});
    EXPECT_EQ(background, std::set<std::string>{"Background queue thread"});
}

} // namespace
} // namespace Concurrency
