#pragma once

#include <cstdint>

namespace WinSync {
class Clock;
}

namespace OVUtil {

// Calibration of the high-resolution counter: its rate, the factors that
// turn its ticks into milliseconds and microseconds, and the rate of the
// processor's time-stamp counter measured against it.
struct TimestampInfo {
    uint64_t tscPerSecond;
    uint64_t frequency;
    double frequencyF;
    double ticksPerMillisecond;
    double ticksPerMicrosecond;
    double secondsPerTick;
    double millisecondsPerTick;
    double microsecondsPerTick;
};

// The process record, calibrated by the first call (about 31 ms of busy
// waiting against the system clock); later calls return it at once.
const TimestampInfo& timestampInfo();

// Calibrates against the given counter, sampling readTsc over 1/32 second
// of that counter's time.
TimestampInfo calibrateTimestamps(WinSync::Clock& counter, uint64_t (*readTsc)());

} // namespace OVUtil
