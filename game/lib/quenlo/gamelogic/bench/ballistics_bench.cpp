#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "quenlo/gamelogic/ballistics.h"

namespace {

// The 900 m/s shot of the tests: 63 steps.
uint64_t shoot(Ballistics::SampleArray& samples)
{
    samples.count = 0;
    Ballistics::computeTrajectory(55.f, 0.152f, 0.3f, 900.f, {0.f, 5.f, 0.f}, {0.f, 0.1f, 1.f}, false, 1, 0.f, samples);
    return samples.count;
}

// The floor of a shot: as many steps, each making the single-precision
// library calls of one step and its sample (power, exponential, three arc
// tangents, cosines, sines, square roots) on changing values.
float libraryCalls(uint64_t steps)
{
    float sum = 0.f;
    float y = 300.f;
    float v = 900.f;
    for (uint64_t i = 0; i < steps; ++i) {
        benchmark::DoNotOptimize(y);
        benchmark::DoNotOptimize(v);
        const float p = std::pow(1.f - 0.0065f * y / 288.15f, 5.2522f);
        const float h = y * 0.00064999994f;
        const float e = h * std::exp(h);
        const float pitch = std::atan2(v * 0.01f, std::sqrt(v * v + 1.f));
        const float heading = std::atan2(v, 0.5f);
        const float sample = std::atan2(v, std::sqrt(v + 2.f)) + std::sqrt(v * v + 3.f);
        sum += p + e + std::cos(pitch) * std::cos(heading) + std::sin(pitch) + std::sin(heading) + sample;
        y += 1.f;
        v -= 1.f;
    }
    return sum;
}

void BM_ComputeTrajectory(benchmark::State& state)
{
    auto samples = std::make_unique<Ballistics::SampleArray>();
    for (auto _ : state)
        benchmark::DoNotOptimize(shoot(*samples));
    state.counters["samples"] = double(samples->count);
}
BENCHMARK(BM_ComputeTrajectory);

void BM_LibraryCallsReference(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(libraryCalls(63));
}
BENCHMARK(BM_LibraryCallsReference);

// Both in the same run, alternating batches; "ratio" is the shot's time over
// the floor's.
void BM_TrajectoryOverReference(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    auto samples = std::make_unique<Ballistics::SampleArray>();
    const uint64_t steps = shoot(*samples) - 1;
    constexpr int kBatch = 64;
    Clock::duration shotTime{};
    Clock::duration referenceTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(shoot(*samples));
        const auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(libraryCalls(steps));
        const auto t2 = Clock::now();
        shotTime += t1 - t0;
        referenceTime += t2 - t1;
    }
    state.counters["steps"] = double(steps);
    state.counters["ratio"] = double(shotTime.count()) / double(referenceTime.count());
}
BENCHMARK(BM_TrajectoryOverReference);

} // namespace
