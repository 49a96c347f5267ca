#include "cstdmf/timestamp.h"

#include <x86intrin.h>

#include "winsync/perf_clock.h"

namespace OVUtil {
namespace {

uint64_t readProcessorTsc()
{
    return __rdtsc();
}

} // namespace

TimestampInfo calibrateTimestamps(WinSync::Clock& counter, uint64_t (*readTsc)())
{
    TimestampInfo info{};
    info.frequency = WinSync::Clock::kFrequency;
    info.frequencyF = double(info.frequency);
    info.ticksPerMillisecond = info.frequencyF * 0.001;
    info.ticksPerMicrosecond = info.frequencyF * 0.000001;
    info.secondsPerTick = 1.0 / info.frequencyF;
    info.millisecondsPerTick = info.secondsPerTick * 1000.0;
    info.microsecondsPerTick = info.secondsPerTick * 1000000.0;

    _mm_mfence();
    const int64_t counterStart = counter.counter();
    const uint64_t tscStart = readTsc();
    _mm_mfence();

    const int64_t span = int64_t(info.frequency) / 32;
    int64_t counterEnd;
    do {
        counterEnd = counter.counter();
    } while (counterEnd - counterStart < span);

    _mm_mfence();
    const uint64_t tscEnd = readTsc();

    info.tscPerSecond = (tscEnd - tscStart) * info.frequency / uint64_t(counterEnd - counterStart);
    return info;
}

const TimestampInfo& timestampInfo()
{
    static const TimestampInfo info = calibrateTimestamps(WinSync::Clock::system(), readProcessorTsc);
    return info;
}

} // namespace OVUtil
