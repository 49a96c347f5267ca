#include "network/time_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "network/event_dispatcher.h"
#include "test_support.h"

namespace OV {
namespace {

using Mercury::testing::ScopedCapture;
using Mercury::testing::ScopedFakeClock;

// Counts its calls; may cancel its own timer when it fires.
class CountingHandler : public TimerHandler {
public:
    void handleTimeout(TimerHandle handle, void*) override
    {
        ++timeouts;
        if (cancelOnTimeout)
            handle.cancel();
    }
    void onRelease(TimerHandle, void*) override { ++releases; }

    int timeouts = 0;
    int releases = 0;
    bool cancelOnTimeout = false;
};

TEST(TimeQueue, RepeatingTimerCatchesUpOncePerMissedInterval)
{
    TimeQueue queue;
    CountingHandler handler;
    const uint64_t first = 1000;
    const uint64_t interval = 100;
    TimerHandle handle = queue.add(first, interval, &handler, nullptr, "UnnamedTimer");

    EXPECT_EQ(queue.process(first + 350), 4);
    EXPECT_EQ(handler.timeouts, 4);
    EXPECT_EQ(TimeQueue::nodeOf(handle)->time, first + 4 * interval);
    EXPECT_EQ(handler.releases, 0);

    handle.cancel();
    EXPECT_EQ(handler.releases, 1);
    EXPECT_FALSE(handle.isSet());
}

TEST(TimeQueue, OneShotFiresThenReleases)
{
    TimeQueue queue;
    CountingHandler handler;
    TimerHandle handle = queue.add(10, 0, &handler, nullptr, "UnnamedTimer");
    EXPECT_EQ(handler.numTimesRegistered, 1);
    EXPECT_EQ(queue.process(9), 0);
    EXPECT_EQ(queue.process(10), 1);
    EXPECT_EQ(handler.timeouts, 1);
    EXPECT_EQ(handler.releases, 1);
    EXPECT_EQ(handler.numTimesRegistered, 0);
    EXPECT_TRUE(queue.empty());
    // The entry lives on for the handle, ended: cancelling it does nothing.
    handle.cancel();
    EXPECT_EQ(handler.releases, 1);
}

TEST(TimeQueue, CancelInsideTheCallbackReleasesOnce)
{
    for (const uint64_t interval : {uint64_t(0), uint64_t(5)}) {
        TimeQueue queue;
        CountingHandler handler;
        handler.cancelOnTimeout = true;
        TimerHandle handle = queue.add(10, interval, &handler, nullptr, "UnnamedTimer");
        EXPECT_EQ(queue.process(100), 1) << interval;
        EXPECT_EQ(handler.releases, 1) << interval;
        EXPECT_TRUE(queue.empty()) << interval;
        EXPECT_EQ(queue.numCancelled(), 0u) << interval;
        handle.cancel();
        EXPECT_EQ(handler.releases, 1) << interval;
    }
}

TEST(TimeQueue, CancellingTwiceReleasesOnce)
{
    TimeQueue queue;
    CountingHandler handler;
    TimerHandle handle = queue.add(10, 0, &handler, nullptr, "UnnamedTimer");
    TimerHandle copy = handle;
    handle.cancel();
    handle.cancel();
    copy.cancel();
    EXPECT_EQ(handler.releases, 1);
    EXPECT_EQ(queue.process(100), 0);
    EXPECT_EQ(handler.timeouts, 0);
}

TEST(TimeQueue, PurgeWhenMoreThanHalfAreCancelled)
{
    TimeQueue queue;
    CountingHandler handler;
    std::vector<TimerHandle> handles;
    for (int i = 0; i < 10; ++i)
        handles.push_back(queue.add(100 + i, 0, &handler, nullptr, "UnnamedTimer"));
    for (int i = 0; i < 5; ++i)
        handles[i].cancel();
    EXPECT_EQ(queue.size(), 10u);
    EXPECT_EQ(queue.numCancelled(), 5u);
    handles[5].cancel();
    EXPECT_EQ(queue.size(), 4u);
    EXPECT_EQ(queue.numCancelled(), 0u);
    // The rebuilt heap still fires in time order.
    EXPECT_EQ(queue.process(107), 2);
    EXPECT_EQ(queue.process(200), 2);
    EXPECT_EQ(handler.releases, 10);
}

TEST(TimeQueue, ClearReleasesOnlyWhenAsked)
{
    CountingHandler handler;
    {
        TimeQueue queue;
        queue.add(10, 0, &handler, nullptr, "UnnamedTimer");
        TimerHandle cancelled = queue.add(10, 0, &handler, nullptr, "UnnamedTimer");
        cancelled.cancel();
        queue.clear(false);
        EXPECT_EQ(handler.releases, 1);
        EXPECT_TRUE(queue.empty());
        EXPECT_EQ(queue.numCancelled(), 0u);
        queue.add(10, 5, &handler, nullptr, "UnnamedTimer");
    }
    // The destructor clears with releases.
    EXPECT_EQ(handler.releases, 2);
}

TEST(EventDispatcher, TimersRunOnTheTransportClock)
{
    ScopedFakeClock clock;
    Mercury::EventDispatcher dispatcher;
    CountingHandler handler;
    EXPECT_FALSE(dispatcher.addTimerCommon(0, &handler, nullptr, true, "UnnamedTimer").isSet());
    EXPECT_FALSE(dispatcher.addTimerCommon(-5, &handler, nullptr, true, "UnnamedTimer").isSet());

    TimerHandle handle = dispatcher.addTimer(100000, &handler, nullptr, "UnnamedTimer");
    const uint64_t firstDue = clock.now() + ScopedFakeClock::ms(100);
    EXPECT_EQ(TimeQueue::nodeOf(handle)->time, firstDue);
    clock.advanceMs(99);
    dispatcher.runOnce();
    EXPECT_EQ(handler.timeouts, 0);
    clock.advanceMs(1 + 350);
    dispatcher.runOnce();
    EXPECT_EQ(handler.timeouts, 4);
    EXPECT_EQ(dispatcher.timersFired(), 4u);
    EXPECT_EQ(TimeQueue::nodeOf(handle)->time, firstDue + ScopedFakeClock::ms(400));
    handle.cancel();
}

TEST(EventDispatcher, DestructionCountsLeftoverTimersWithoutReleasing)
{
    ScopedFakeClock clock;
    CountingHandler handler;
    ScopedCapture capture;
    {
        Mercury::EventDispatcher dispatcher;
        dispatcher.addTimer(100000, &handler, nullptr, "UnnamedTimer");
        dispatcher.addOnceOffTimer(100000, &handler, nullptr, "UnnamedTimer");
    }
    EXPECT_EQ(handler.releases, 0);
    const auto records = capture.matching("EventDispatcher()::~EventDispatcher: Num timers = ");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "EventDispatcher()::~EventDispatcher: Num timers = 3\n");
    EXPECT_EQ(records[0].level, Logging::Level::Debug);
}

} // namespace
} // namespace OV
