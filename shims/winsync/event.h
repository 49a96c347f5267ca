#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "winsync/perf_clock.h"

namespace WinSync {

// The time-out that never expires (INFINITE).
inline constexpr uint32_t kInfinite = 0xFFFFFFFF;

// Results of a wait, as the Win32 waits report them.
enum class WaitResult { Signalled, Timeout };

// A Win32 event. A manual-reset event stays signalled until reset and
// releases every waiter. An auto-reset event releases one waiter per signal
// when threads are waiting (so n signals wake n waiters), and otherwise
// stays signalled for the next wait, however often it is signalled.
class Event {
public:
    enum class Reset { Manual, Auto };

    explicit Event(Reset reset, bool initiallySignalled = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();

    // Waits up to timeoutMs milliseconds of the given clock; kInfinite waits
    // without a time-out and 0 only tests the state.
    WaitResult wait(uint32_t timeoutMs = kInfinite, Clock& clock = Clock::system());

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    const bool autoReset_;
    bool signalled_;
    // Auto reset: threads waiting, and signals granted to them not yet taken.
    uint32_t waiters_ = 0;
    uint32_t grants_ = 0;
};

} // namespace WinSync
