#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cstdmf/callback_manager.h"
#include "scoped_capture.h"

namespace {

class CallbackManagerTest : public ::testing::Test {
protected:
    // Adds a callback that journals its name and asks for what it is given.
    int32_t addNamed(const std::string& name, double due, bool repeat = false, float delay = 0.0f)
    {
        return manager.add(
            [this, name, repeat, delay] {
                calls.push_back(name);
                return callback::ScheduleDecision{repeat, delay};
            },
            due);
    }
    void frame(double time)
    {
        manager.flush();
        manager.process(time);
    }

    double now = 0.0;
    CallbackManager manager{[this] { return now; }};
    std::vector<std::string> calls;
};

TEST_F(CallbackManagerTest, IdsCountUpAndReuseFreedSlotsLastFreedFirstWithTheNextGeneration)
{
    EXPECT_EQ(addNamed("a", 1.0), 0x10001);
    EXPECT_EQ(addNamed("b", 1.0), 0x10002);
    manager.cancel(0x10001);
    EXPECT_EQ(addNamed("c", 1.0), 0x20001);
    EXPECT_EQ(addNamed("d", 1.0), 0x10003);
    manager.cancel(0x20001);
    manager.cancel(0x10003);
    EXPECT_EQ(addNamed("e", 1.0), 0x20003);
    EXPECT_EQ(addNamed("f", 1.0), 0x30001);
    frame(1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "e", "f"}));
    EXPECT_EQ(manager.time(), 0.0);
}

TEST_F(CallbackManagerTest, CancellingAStaleIdOnlyLogs)
{
    addNamed("a", 1.0);
    manager.cancel(0x10001);
    Logging::testing::ScopedCapture capture;
    manager.cancel(0x10001);
    manager.cancel(0);
    manager.cancel(0x10005);
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].text, "CallbackManager::cancel: trying to cancel non-existent callback with id='65537'.\n");
    EXPECT_EQ(records[0].level, Logging::Level::Info);
    EXPECT_EQ(records[0].category, "");
    EXPECT_EQ(records[1].text, "CallbackManager::cancel: trying to cancel non-existent callback with id='0'.\n");
    frame(5.0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(CallbackManagerTest, RepeatingCallbackRunsAtTheFirstFrameAtOrAfterEachDueTime)
{
    const int32_t id = addNamed("tick", 10.0, true, 0.5f);
    frame(9.99);
    EXPECT_TRUE(calls.empty());
    frame(10.02);
    EXPECT_EQ(calls.size(), 1u);
    frame(10.5);
    EXPECT_EQ(calls.size(), 1u);
    frame(10.52);
    EXPECT_EQ(calls.size(), 2u);
    manager.cancel(id);
    frame(20.0);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(CallbackManagerTest, OneShotRunsOnceAndItsIdIsThenStale)
{
    const int32_t id = addNamed("once", 1.0);
    frame(2.0);
    frame(3.0);
    EXPECT_EQ(calls, std::vector<std::string>{"once"});
    Logging::testing::ScopedCapture capture;
    manager.cancel(id);
    EXPECT_EQ(capture.matching("non-existent").size(), 1u);
}

TEST_F(CallbackManagerTest, EqualDueTimesRunInOrderOfAdditionAfterEarlierOnes)
{
    addNamed("second", 2.0);
    addNamed("first", 1.0);
    frame(0.0);
    addNamed("third", 2.0);
    frame(2.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(CallbackManagerTest, CallbackCancelsALaterDueOneOfTheSameFrame)
{
    int32_t victim = 0;
    manager.add(
        [&] {
            calls.push_back("killer");
            manager.cancel(victim);
            return callback::ScheduleDecision{false, 0.0f};
        },
        1.0);
    victim = addNamed("victim", 1.0);
    frame(1.0);
    EXPECT_EQ(calls, std::vector<std::string>{"killer"});
}

TEST_F(CallbackManagerTest, RepeatingCallbackThatCancelsItselfStopsAndFreesItsId)
{
    int32_t self = 0;
    self = manager.add(
        [&] {
            calls.push_back("self");
            manager.cancel(self);
            return callback::ScheduleDecision{true, 0.0f};
        },
        1.0);
    frame(1.0);
    frame(2.0);
    EXPECT_EQ(calls, std::vector<std::string>{"self"});
    EXPECT_EQ(addNamed("next", 3.0), 0x20001);
}

TEST_F(CallbackManagerTest, CallbacksAddedWhileProcessingWaitForTheNextFrame)
{
    manager.add(
        [&] {
            calls.push_back("parent");
            addNamed("child", 0.0);
            return callback::ScheduleDecision{false, 0.0f};
        },
        1.0);
    frame(1.0);
    EXPECT_EQ(calls, std::vector<std::string>{"parent"});
    frame(1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"parent", "child"}));
}

TEST_F(CallbackManagerTest, WhenEveryIdIsLiveAddIsRefusedAndSlotZeroIsNeverUsed)
{
    for (int i = 1; i <= 0xFFFF; ++i)
        ASSERT_EQ(manager.add([] { return callback::ScheduleDecision{false, 0.0f}; }, 1.0), 0x10000 | i);
    Logging::testing::ScopedCapture capture;
    EXPECT_EQ(addNamed("refused", 1.0), 0);
    EXPECT_EQ(capture.matching("callback ids are in use").size(), 1u);
    manager.cancel(0x1ABCD);
    EXPECT_EQ(addNamed("reused", 1.0), 0x2ABCD);
}

} // namespace
