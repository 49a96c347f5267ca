#include <benchmark/benchmark.h>

#include "ari/command_list.h"

namespace {

struct alignas(16) DrawRecord {
    ari::CommandType type = ari::CommandType::DrawPrimitive;
    uint8_t fields[92] = {};
};

// One frame of draws recorded, then the executor's clear and rewind: the
// steady state allocates nothing.
void BM_RecordFrame(benchmark::State& state)
{
    const auto commands = static_cast<int>(state.range(0));
    ari::CommandList list(64, 0x200000);
    for (auto _ : state) {
        for (int i = 0; i < commands; ++i) {
            benchmark::DoNotOptimize(list.append(DrawRecord{}));
        }
        list.clear();
        list.memory.reset();
    }
    state.SetItemsProcessed(state.iterations() * commands);
}
BENCHMARK(BM_RecordFrame)->Arg(1000)->Arg(20000)->Arg(100000);

} // namespace
