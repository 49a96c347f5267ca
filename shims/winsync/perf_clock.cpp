#include "winsync/perf_clock.h"

#include <time.h>
#include <chrono>

namespace WinSync {
namespace {

class MonotonicClock final : public Clock {
public:
    int64_t counter() override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return int64_t(ts.tv_sec) * kFrequency + ts.tv_nsec / (1'000'000'000 / kFrequency);
    }

    bool waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint32_t timeoutMs,
                 absl::FunctionRef<bool()> ready) override
    {
        return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return ready(); });
    }
};

} // namespace

Clock& Clock::system()
{
    static MonotonicClock clock;
    return clock;
}

SimulatedClock::SimulatedClock(int64_t startCounter, bool autoAdvance) : now_(startCounter), autoAdvance_(autoAdvance)
{
}

int64_t SimulatedClock::counter()
{
    std::lock_guard guard(mutex_);
    return now_;
}

void SimulatedClock::advance(int64_t ticks)
{
    std::lock_guard guard(mutex_);
    now_ += ticks;
}

std::vector<uint32_t> SimulatedClock::requestedWaits() const
{
    std::lock_guard guard(mutex_);
    return requestedWaits_;
}

bool SimulatedClock::waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint32_t timeoutMs,
                             absl::FunctionRef<bool()> ready)
{
    const int64_t span = int64_t(timeoutMs) * (kFrequency / 1000);
    int64_t deadline;
    {
        std::lock_guard guard(mutex_);
        requestedWaits_.push_back(timeoutMs);
        deadline = now_ + span;
    }
    // The waiter cannot be woken by advance() without a hook into every
    // condition variable, so it looks again at short real intervals; only
    // the simulated time decides whether the wait has timed out.
    while (!ready()) {
        {
            std::lock_guard guard(mutex_);
            if (autoAdvance_ && now_ < deadline)
                now_ = deadline;
            if (now_ >= deadline)
                return false;
        }
        cv.wait_for(lock, std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace WinSync
