#pragma once

#include <cstdint>

namespace WinSync {
class Clock;
}

namespace OV::Mercury {

// The performance-counter readings every timer, channel, error reporter and
// statistic of the transport takes. One clock serves them all, so tests that
// install a simulated one move the whole transport through time together.
class EventTimeStampProvider {
public:
    static uint64_t getEventTimestamp();

    // Installs the clock to read (null: the system's); returns the previous.
    static WinSync::Clock* setClock(WinSync::Clock* clock);
};

// Calibration of the counter (it runs at a fixed 10 MHz).
double stampsPerSecond();
double stampsPerMillisecond();
double stampsPerMicrosecond();
double secondsPerStamp();
double millisecondsPerStamp();

} // namespace OV::Mercury
