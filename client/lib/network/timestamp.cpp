#include "network/timestamp.h"

#include <atomic>

#include "winsync/perf_clock.h"

namespace OV::Mercury {

namespace {

std::atomic<WinSync::Clock*> installedClock{nullptr};

constexpr double kFrequency = static_cast<double>(WinSync::Clock::kFrequency);

} // namespace

uint64_t EventTimeStampProvider::getEventTimestamp()
{
    WinSync::Clock* clock = installedClock.load(std::memory_order_acquire);
    return static_cast<uint64_t>((clock != nullptr ? *clock : WinSync::Clock::system()).counter());
}

WinSync::Clock* EventTimeStampProvider::setClock(WinSync::Clock* clock)
{
    return installedClock.exchange(clock, std::memory_order_acq_rel);
}

double stampsPerSecond()
{
    return kFrequency;
}
double stampsPerMillisecond()
{
    return kFrequency * 0.001;
}
double stampsPerMicrosecond()
{
    return kFrequency * 0.000001;
}
double secondsPerStamp()
{
    return 1.0 / kFrequency;
}
double millisecondsPerStamp()
{
    return 1000.0 / kFrequency;
}

} // namespace OV::Mercury
