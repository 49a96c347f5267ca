#include <vector>

#include <gtest/gtest.h>

#include "cstdmf/timestamp.h"
#include "winsync/perf_clock.h"

namespace {

class ScriptedClock : public WinSync::Clock {
public:
    explicit ScriptedClock(std::vector<int64_t> readings) : readings_(std::move(readings)) {}
    int64_t counter() override { return readings_.at(reads_++); }
    bool waitFor(std::condition_variable&, std::unique_lock<std::mutex>&, uint32_t,
                 absl::FunctionRef<bool()> ready) override
    {
        return ready();
    }
    size_t reads_ = 0;

private:
    std::vector<int64_t> readings_;
};

std::vector<uint64_t> tscReadings;
size_t tscReads = 0;
uint64_t scriptedTsc()
{
    return tscReadings.at(tscReads++);
}

TEST(TimestampTest, CalibrationWaitsAThirtySecondOfTheCounterAndScalesTheTsc)
{
    ScriptedClock clock({1000, 1000 + 312'499, 1000 + 312'500, 999'999'999});
    tscReadings = {5000, 5000 + 93'750'000};
    tscReads = 0;
    const OVUtil::TimestampInfo info = OVUtil::calibrateTimestamps(clock, scriptedTsc);
    EXPECT_EQ(clock.reads_, 3u);
    EXPECT_EQ(info.tscPerSecond, 3'000'000'000u);
    EXPECT_EQ(info.frequency, 10'000'000u);
    EXPECT_EQ(info.frequencyF, 10'000'000.0);
    EXPECT_EQ(info.ticksPerMillisecond, 10'000.0);
    EXPECT_EQ(info.ticksPerMicrosecond, 10.0);
    EXPECT_DOUBLE_EQ(info.millisecondsPerTick, 0.0001);
    EXPECT_DOUBLE_EQ(info.microsecondsPerTick, 0.1);
    EXPECT_EQ(info.secondsPerTick, 1.0 / 10'000'000.0);
}

TEST(TimestampTest, ProcessRecordIsCalibratedOnce)
{
    const OVUtil::TimestampInfo& first = OVUtil::timestampInfo();
    EXPECT_EQ(&first, &OVUtil::timestampInfo());
    EXPECT_GT(first.tscPerSecond, 0u);
    EXPECT_EQ(first.frequency, 10'000'000u);
}

} // namespace
