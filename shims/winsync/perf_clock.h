#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "absl/functional/function_ref.h"

namespace WinSync {

// A monotonic counter at a fixed 10 MHz, the usual Windows performance
// counter rate, so that tick arithmetic written for that counter holds.
class Clock {
public:
    static constexpr int64_t kFrequency = 10'000'000;

    virtual ~Clock() = default;

    // Current reading in ticks of kFrequency.
    virtual int64_t counter() = 0;

    // Blocks on cv (lock held by the caller) until ready() is true or
    // timeoutMs milliseconds of this clock's time have passed; returns ready().
    virtual bool waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint32_t timeoutMs,
                         absl::FunctionRef<bool()> ready) = 0;

    // The process clock over CLOCK_MONOTONIC.
    static Clock& system();
};

// A clock that moves only when told to, for tests. Waiters on it are woken
// by advance(); in auto-advance mode a waiter instead jumps the time to its
// own deadline at once, which turns a timed loop into a step-by-step run.
class SimulatedClock final : public Clock {
public:
    explicit SimulatedClock(int64_t startCounter = 0, bool autoAdvance = false);

    int64_t counter() override;
    bool waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint32_t timeoutMs,
                 absl::FunctionRef<bool()> ready) override;

    void advance(int64_t ticks);
    void advanceMilliseconds(int64_t ms) { advance(ms * (kFrequency / 1000)); }

    // Every timed wait asked of this clock, in milliseconds, oldest first.
    std::vector<uint32_t> requestedWaits() const;

private:
    mutable std::mutex mutex_;
    int64_t now_;
    bool autoAdvance_;
    std::vector<uint32_t> requestedWaits_;
};

} // namespace WinSync
