#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cstdmf/bg_task_manager.h"
#include "cstdmf/simple_thread.h"
#include "cstdmf/task_manager.h"
#include "gate_task.h"
#include "scoped_capture.h"

namespace {

struct Journal {
    std::mutex mutex;
    std::vector<std::string> events;
    void add(std::string event)
    {
        std::lock_guard guard(mutex);
        events.push_back(std::move(event));
    }
    std::vector<std::string> all()
    {
        std::lock_guard guard(mutex);
        return events;
    }
};

// Journals both halves; hands itself back when asked to.
class JournalTask : public BackgroundTask {
public:
    JournalTask(Journal& journal, std::string name, bool handBack = true)
        : journal_(journal), name_(std::move(name)), handBack_(handBack)
    {
    }
    void doBackgroundTask(TaskManager& manager) override
    {
        journal_.add("bg " + name_ + " on " + SimpleThread::currentName());
        if (handBack_)
            manager.addMainThreadTask(this);
    }
    void doMainThreadTask(TaskManager&) override { journal_.add("main " + name_); }
    void discard(TaskManager&) override { journal_.add("discard " + name_); }

private:
    Journal& journal_;
    std::string name_;
    bool handBack_;
};

// Holds its worker until released.
TEST(BackgroundTaskListTest, HigherPriorityFirstAndFirstComeFirstServedAmongEquals)
{
    TaskManager::BackgroundTaskList list;
    Journal journal;
    BackgroundTaskPtr first(new JournalTask(journal, "first 64"));
    BackgroundTaskPtr high(new JournalTask(journal, "128"));
    BackgroundTaskPtr second(new JournalTask(journal, "second 64"));
    BackgroundTaskPtr low(new JournalTask(journal, "0"));
    list.push(first, 64);
    list.push(high, 128);
    list.push(second, 64);
    list.push(low, 0);
    EXPECT_EQ(list.pull(), high);
    EXPECT_EQ(list.pull(), first);
    EXPECT_EQ(list.pull(), second);
    EXPECT_EQ(list.pull(), low);
    EXPECT_EQ(list.size(), 0u);
}

TEST(BackgroundTaskListTest, WarnsAtOneThousandAndEveryHundredMoreAndReArmsBelow)
{
    TaskManager::BackgroundTaskList list;
    Logging::testing::ScopedCapture capture;
    for (int i = 0; i < 1100; ++i)
        list.push(nullptr, 64);
    auto warnings = capture.matching("pending tasks");
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].text,
              "TaskManager::BackgroundTaskList::push: Task list has 1000 pending tasks. The warning size is 1000.\n");
    EXPECT_EQ(warnings[1].text,
              "TaskManager::BackgroundTaskList::push: Task list has 1100 pending tasks. The warning size is 1000.\n");
    EXPECT_EQ(warnings[0].level, Logging::Level::Info);
    EXPECT_EQ(warnings[0].category, "CStdMF");

    for (int i = 0; i < 100; ++i)
        list.pull();
    EXPECT_TRUE(capture.matching("returned to below").empty());
    list.pull(); // 999 left
    const auto rearmed = capture.matching("returned to below");
    ASSERT_EQ(rearmed.size(), 1u);
    EXPECT_EQ(rearmed[0].level, Logging::Level::Debug);
    list.pull();
    EXPECT_EQ(capture.matching("returned to below").size(), 1u);
    list.push(nullptr, 64);
    list.push(nullptr, 64);
    EXPECT_EQ(capture.matching("has 1000 pending tasks").size(), 2u);
}

TEST(TaskManagerTest, BackgroundHalvesRunOnTheWorkersAndMainHalvesAtTheNextTick)
{
    Journal journal;
    TaskManager manager;
    const int32_t number = TaskManager::workersStarted();
    manager.startThreads("Worker", 1);
    const std::string worker = "Worker (" + std::to_string(number) + ")";
    for (const char* name : {"a", "b"})
        EXPECT_TRUE(manager.addBackgroundTask(BackgroundTaskPtr(new JournalTask(journal, name))));
    manager.waitForBackgroundTasks();
    EXPECT_EQ(journal.all(), (std::vector<std::string>{"bg a on " + worker, "bg b on " + worker}));
    manager.tick();
    EXPECT_EQ(journal.all().size(), 4u);
    EXPECT_EQ(journal.all()[2], "main a");
    EXPECT_EQ(journal.all()[3], "main b");
    manager.shutDown();
    EXPECT_EQ(manager.numThreads(), 0);
    EXPECT_FALSE(manager.addBackgroundTask(BackgroundTaskPtr(new JournalTask(journal, "late"))));
}

TEST(TaskManagerTest, StopAllRunsQueuedPriority64WorkButNeverPriority0AndDropsItsCompletions)
{
    Journal journal;
    Logging::testing::ScopedCapture capture;
    {
        TaskManager manager;
        manager.startThreads("Worker", 1);
        SmartPointer<GateTask> gate(new GateTask);
        manager.addBackgroundTask(gate, 128);
        while (!gate->entered)
            std::this_thread::yield();
        manager.addBackgroundTask(BackgroundTaskPtr(new JournalTask(journal, "64")), 64);
        manager.addBackgroundTask(BackgroundTaskPtr(new JournalTask(journal, "0")), 0);
        // Opens the gate once the stop marker is queued behind the 64.
        std::thread opener([&] {
            while (manager.pendingCount() != 3)
                std::this_thread::yield();
            gate->open = true;
        });
        manager.stopAll(false, true);
        opener.join();
        EXPECT_EQ(manager.numThreads(), 0);
        EXPECT_EQ(manager.pendingCount(), 1u);
        manager.tick();
    }
    const auto events = journal.all();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].rfind("bg 64 on ", 0), 0u);
    EXPECT_EQ(capture.matching("TaskManager::stopAll: Waiting for threads: 1\n").size(), 1u);
    EXPECT_EQ(capture.matching("TaskManager::onThreadFinished: Thread finished. 0 remaining\n").size(), 1u);
}

TEST(TaskManagerTest, StopAllDiscardingPendingCallsDiscardInsteadOfRunning)
{
    Journal journal;
    TaskManager manager;
    manager.addBackgroundTask(BackgroundTaskPtr(new JournalTask(journal, "x")), 64);
    manager.stopAll(true, true);
    EXPECT_EQ(journal.all(), std::vector<std::string>{"discard x"});
    EXPECT_EQ(manager.pendingCount(), 0u);
}

TEST(TaskManagerTest, StartingBeyondSixteenWorkersIsRefused)
{
    TaskManager manager;
    manager.startThreads("Many", 16);
    Logging::testing::ScopedCapture capture;
    manager.startThreads("More", 1);
    EXPECT_EQ(manager.numThreads(), 16);
    const auto errors = capture.matching("too many threads");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "TaskManager::startThreads: trying to start too many threads (1), limit = 16\n");
}

// With no worker to reach them, the call neither waits for queued tasks
// nor queues its own markers.
TEST(TaskManagerTest, WaitForBackgroundTasksReturnsAtOnceWithoutWorkersOrWhenNotAccepting)
{
    Journal journal;
    TaskManager idle;
    ASSERT_TRUE(idle.addBackgroundTask(BackgroundTaskPtr(new JournalTask(journal, "queued"))));
    idle.waitForBackgroundTasks();
    EXPECT_EQ(idle.pendingCount(), 1u);
    EXPECT_TRUE(journal.all().empty());

    TaskManager stopped;
    stopped.startThreads("Worker", 1);
    stopped.shutDown();
    ASSERT_FALSE(stopped.acceptsTasks());
    stopped.waitForBackgroundTasks();
    EXPECT_EQ(stopped.pendingCount(), 0u);
}

TEST(TaskManagerTest, WaitForBackgroundTasksCoversEveryWorker)
{
    Journal journal;
    TaskManager manager;
    manager.startThreads("Worker", 3);
    for (int i = 0; i < 30; ++i)
        manager.addBackgroundTask(BackgroundTaskPtr(new JournalTask(journal, std::to_string(i), false)), i % 3 * 64);
    manager.waitForBackgroundTasks();
    EXPECT_EQ(journal.all().size(), 30u);
}

TEST(BgTaskManagerTest, InstanceLivesUntilAsManyFinisAsInits)
{
    EXPECT_EQ(BgTaskManager::instance(), nullptr);
    EXPECT_TRUE(BgTaskManager::init());
    BgTaskManager* first = BgTaskManager::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(BgTaskManager::init());
    EXPECT_EQ(BgTaskManager::instance(), first);
    BgTaskManager::fini();
    EXPECT_EQ(BgTaskManager::instance(), first);
    BgTaskManager::fini();
    EXPECT_EQ(BgTaskManager::instance(), nullptr);
    BgTaskManager::fini();
    EXPECT_EQ(FileIOTaskManager::instance(), nullptr);
}

std::string commOf(uint32_t id)
{
    std::ifstream comm("/proc/self/task/" + std::to_string(id) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

class NameTask : public BackgroundTask {
public:
    void doBackgroundTask(TaskManager&) override
    {
        name = SimpleThread::currentName();
        comm = commOf(SimpleThread::currentId());
    }
    std::string name, comm;
};

// The application's start-up order in a fresh process, where these are the
// first workers: App (0) and FileIO (1).
void startLikeTheApplication()
{
    BgTaskManager::init();
    FileIOTaskManager::init();
    BgTaskManager::instance()->startThreads("App", 1);
    FileIOTaskManager::instance()->startThreads("FileIO", 1);
    SmartPointer<NameTask> app(new NameTask), fileIO(new NameTask);
    BgTaskManager::instance()->addBackgroundTask(app);
    FileIOTaskManager::instance()->addBackgroundTask(fileIO);
    BgTaskManager::instance()->waitForBackgroundTasks();
    FileIOTaskManager::instance()->waitForBackgroundTasks();
    BgTaskManager::instance()->shutDown();
    FileIOTaskManager::instance()->shutDown();
    BgTaskManager::fini();
    FileIOTaskManager::fini();
    const bool named = app->name == "App (0)" && app->comm == "App (0)" && fileIO->name == "FileIO (1)" &&
                       fileIO->comm == "FileIO (1)";
    std::fprintf(stderr, "%s/%s %s/%s\n", app->name.c_str(), app->comm.c_str(), fileIO->name.c_str(),
                 fileIO->comm.c_str());
    _exit(named ? 0 : 1);
}

TEST(BgTaskManagerDeathTest, ApplicationWorkersAreAppZeroAndFileIOOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startLikeTheApplication(), ::testing::ExitedWithCode(0),
                "App \\(0\\)/App \\(0\\) FileIO \\(1\\)/FileIO \\(1\\)");
}

} // namespace
