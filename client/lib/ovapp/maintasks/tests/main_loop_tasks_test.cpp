#include "ovapp/maintasks/main_loop_tasks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

std::vector<std::string> journal;

template <int N>
class Task final : public MainLoopTask {
public:
    static inline bool fails = false;
    ~Task() override { journal.push_back("delete " + name()); }
    bool init() override
    {
        journal.push_back("init " + name());
        return !fails && MainLoopTask::init();
    }
    void fini() override
    {
        journal.push_back("fini " + name());
        MainLoopTask::fini();
    }
    void waitTick(float) override { journal.push_back("waitTick " + name()); }
    void update(const OV::FrameStatistics&) override { journal.push_back("update " + name()); }
    std::string name() const override { return "T" + std::to_string(N); }
};

using Group = MainLoopTasks<Task<1>, Task<2>, Task<3>, Task<4>>;

std::unique_ptr<Group> makeGroup()
{
    return std::make_unique<Group>(std::make_unique<Task<1>>(), std::make_unique<Task<2>>(),
                                   std::make_unique<Task<3>>(), std::make_unique<Task<4>>());
}

class TaskGroup : public ::testing::Test {
protected:
    void SetUp() override
    {
        journal.clear();
        Task<3>::fails = false;
    }
    void TearDown() override { Task<3>::fails = false; }
};

TEST_F(TaskGroup, StartsInOrderCallsEveryTaskAndStopsInReverse)
{
    auto group = makeGroup();
    EXPECT_TRUE(group->init([] { return false; }));
    EXPECT_TRUE(group->isInitialised());
    group->update({});
    group->updateInactive({}); // forwards to update by default
    group->waitTick(0.1f);
    group->fini();
    EXPECT_FALSE(group->isInitialised());
    EXPECT_TRUE(group->isFinished());
    group.reset();
    EXPECT_THAT(journal, ElementsAre("init T1", "init T2", "init T3", "init T4", "update T1", "update T2", "update T3",
                                     "update T4", "update T1", "update T2", "update T3", "update T4", "waitTick T1",
                                     "waitTick T2", "waitTick T3", "waitTick T4", "fini T4", "fini T3", "fini T2",
                                     "fini T1", "delete T4", "delete T3", "delete T2", "delete T1"));
}

TEST_F(TaskGroup, AFailedTaskLeavesTheLaterOnesUnstartedAndUnstopped)
{
    Task<3>::fails = true;
    auto group = makeGroup();
    EXPECT_FALSE(group->init([] { return false; }));
    EXPECT_FALSE(group->isInitialised());
    EXPECT_FALSE(group->task(3).initialised.load());
    group->fini();
    EXPECT_THAT(journal, ElementsAre("init T1", "init T2", "init T3", "fini T2", "fini T1"));
}

TEST_F(TaskGroup, AnAbortBeforeTheFirstTaskStartsNothing)
{
    auto group = makeGroup();
    EXPECT_FALSE(group->init([] { return true; }));
    group->fini();
    EXPECT_TRUE(journal.empty());
    EXPECT_THROW(group->init({}), std::bad_function_call);
}

} // namespace
