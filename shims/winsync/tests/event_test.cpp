#include "winsync/event.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace WinSync {
namespace {

TEST(EventTest, ManualResetStaysSignalledForEveryWaiterUntilReset)
{
    Event event(Event::Reset::Manual);
    EXPECT_EQ(event.wait(0), WaitResult::Timeout);
    event.set();
    EXPECT_EQ(event.wait(0), WaitResult::Signalled);
    EXPECT_EQ(event.wait(kInfinite), WaitResult::Signalled);
    event.reset();
    EXPECT_EQ(event.wait(0), WaitResult::Timeout);
}

TEST(EventTest, AutoResetReleasesOneWaiterPerSignalAndKeepsAnUnclaimedSignal)
{
    Event event(Event::Reset::Auto);
    event.set();
    event.set(); // a second signal before anyone waits is not counted
    EXPECT_EQ(event.wait(0), WaitResult::Signalled);
    EXPECT_EQ(event.wait(0), WaitResult::Timeout);

    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            event.wait();
            ++released;
        });
    while (released.load() != 3) {
        event.set();
        std::this_thread::yield();
    }
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released.load(), 3);
}

TEST(EventTest, AutoResetSignalsGivenWhileThreadsWaitReleaseOneEach)
{
    // The clock never moves, so only signals end the waits; a wait shows up
    // in the clock's record once its thread is registered as a waiter.
    SimulatedClock clock;
    Event event(Event::Reset::Auto);
    std::atomic<int> signalled{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (event.wait(60'000, clock) == WaitResult::Signalled)
                ++signalled;
        });
    while (clock.requestedWaits().size() != 4)
        std::this_thread::yield();
    // Four signals in a row, with no waiter running between them.
    for (int i = 0; i < 4; ++i)
        event.set();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(signalled.load(), 4);
    EXPECT_EQ(event.wait(0), WaitResult::Timeout);
}

TEST(EventTest, TimedWaitExpiresOnTheGivenClockOnly)
{
    SimulatedClock clock(0, /*autoAdvance=*/true);
    Event event(Event::Reset::Manual);
    EXPECT_EQ(event.wait(1000, clock), WaitResult::Timeout);
    EXPECT_EQ(clock.counter(), 1000 * 10'000);
    ASSERT_EQ(clock.requestedWaits().size(), 1u);
    EXPECT_EQ(clock.requestedWaits()[0], 1000u);
}

TEST(EventTest, TimedWaitReturnsSignalledWhenSetFromAnotherThread)
{
    SimulatedClock clock; // never advances: only the signal can end the wait
    Event event(Event::Reset::Manual);
    std::thread setter([&] { event.set(); });
    EXPECT_EQ(event.wait(5000, clock), WaitResult::Signalled);
    setter.join();
}

TEST(ClockTest, SystemClockIsMonotonicAtTenMegahertz)
{
    Clock& clock = Clock::system();
    const int64_t first = clock.counter();
    const int64_t second = clock.counter();
    EXPECT_LE(first, second);
    EXPECT_EQ(Clock::kFrequency, 10'000'000);
}

} // namespace
} // namespace WinSync
