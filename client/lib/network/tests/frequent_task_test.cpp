#include "network/frequent_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "network/event_dispatcher.h"
#include "test_support.h"

namespace OV::Mercury {
namespace {

using testing::ScopedCapture;
using testing::ScopedFakeClock;

class Task : public FrequentTask {
public:
    Task(std::vector<std::string>& log, std::string name, std::function<void()> action = {})
        : FrequentTask("Test"), log_(log), name_(std::move(name)), action_(std::move(action))
    {
    }
    void doTask() override
    {
        log_.push_back(name_);
        if (action_)
            action_();
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
    std::function<void()> action_;
};

TEST(FrequentTasks, TaskAddedDuringAPassRunsFromTheNextPass)
{
    ScopedFakeClock clock;
    EventDispatcher dispatcher;
    std::vector<std::string> log;
    Task late(log, "late");
    bool added = false;
    Task adder(log, "adder", [&] {
        if (!added)
            dispatcher.registerFrequentTask(&late);
        added = true;
    });
    Task after(log, "after");
    dispatcher.registerFrequentTask(&adder);
    dispatcher.registerFrequentTask(&after);

    dispatcher.runOnce();
    EXPECT_EQ(log, (std::vector<std::string>{"adder"}));
    log.clear();
    dispatcher.runOnce();
    EXPECT_EQ(log, (std::vector<std::string>{"adder", "after", "late"}));
}

TEST(FrequentTasks, RemovedTaskStopsTheListAndRemoveFindsFirstOccurrence)
{
    FrequentTasks tasks;
    std::vector<std::string> log;
    Task b(log, "b");
    Task a(log, "a", [&] { tasks.remove(&b); });
    tasks.add(&a);
    tasks.add(&b);
    tasks.add(&b);
    tasks.process();
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    EXPECT_EQ(tasks.size(), 2u);
    EXPECT_FALSE(tasks.remove(nullptr));
}

TEST(FrequentTasks, ListDestroyedByItsOwnTaskStopsAtOnce)
{
    auto* tasks = new FrequentTasks;
    std::vector<std::string> log;
    Task killer(log, "killer", [&] { delete tasks; });
    Task never(log, "never");
    tasks->add(&killer);
    tasks->add(&never);
    tasks->process();
    EXPECT_EQ(log, (std::vector<std::string>{"killer"}));
}

TEST(EventDispatcher, ChildRunsInsideItsParentsPass)
{
    ScopedFakeClock clock;
    EventDispatcher parent;
    auto child = std::make_unique<EventDispatcher>();
    std::vector<std::string> log;
    Task childTask(log, "child");
    child->registerFrequentTask(&childTask);

    parent.attachChild(child.get());
    EXPECT_TRUE(child->isCoupled());
    parent.runOnce();
    EXPECT_EQ(log, (std::vector<std::string>{"child"}));

    parent.detachChild(child.get());
    EXPECT_FALSE(child->isCoupled());
    parent.runOnce();
    EXPECT_EQ(log.size(), 1u);

    parent.attachChild(child.get());
    ScopedCapture capture;
    child.reset();
    EXPECT_EQ(capture.matching("EventDispatcher::~EventDispatcher: Still coupled to parent dispatcher").size(), 1u);
    // The coupling left the parent with the child.
    parent.runOnce();
}

TEST(EventDispatcher, BreakStopsThePassBeforeTimers)
{
    ScopedFakeClock clock;
    EventDispatcher dispatcher;
    std::vector<std::string> log;
    Task breaker(log, "breaker", [&] { dispatcher.requestBreak(); });
    dispatcher.registerFrequentTask(&breaker);
    struct Handler : TimerHandler {
        void handleTimeout(TimerHandle, void*) override { ++fired; }
        int fired = 0;
    } handler;
    TimerHandle timer = dispatcher.addOnceOffTimer(1, &handler, nullptr, "UnnamedTimer");
    clock.advanceMs(1);
    EXPECT_EQ(dispatcher.runOnce(), 0);
    EXPECT_EQ(handler.fired, 0);
    dispatcher.unregisterFrequentTask(&breaker);
    dispatcher.runOnce();
    EXPECT_EQ(handler.fired, 1);
}

} // namespace
} // namespace OV::Mercury
