#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "quenlo/gamelogic/ballistics.h"
#include "quenlo/gamelogic/reverse_ballistics/pitch_table.h"

namespace {

const ReverseBallistics::AmmoKey kShell{55.f, 0.152f, 0.3f, 900.f};

// One table: 234 trajectories and the correction shots. The counter
// "shots248" is 248 times one 900 m/s shot of the same run, to print beside
// it.
void BM_PitchTableBuild(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    auto samples = std::make_unique<Ballistics::SampleArray>();
    Clock::duration shotTime{};
    int64_t shots = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReverseBallistics::AmmoPitchTable("bench", kShell));
        state.PauseTiming();
        const auto t0 = Clock::now();
        for (int i = 0; i < 16; ++i) {
            samples->count = 0;
            Ballistics::computeTrajectory(55.f, 0.152f, 0.3f, 900.f, {0.f, 5.f, 0.f}, {0.f, 0.1f, 1.f}, false, 1, 0.f,
                                          *samples);
            benchmark::DoNotOptimize(samples->count);
        }
        shotTime += Clock::now() - t0;
        shots += 16;
        state.ResumeTiming();
    }
    const double shotSeconds = std::chrono::duration<double>(shotTime).count() / double(shots);
    state.counters["shots248_ms"] = 248.0 * shotSeconds * 1e3;
}
BENCHMARK(BM_PitchTableBuild)->Unit(benchmark::kMillisecond);

} // namespace
