#include "zuCore/fixed_sized_allocator.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Batches of small items, the pattern of the pack file system: many live at
// once, released in the order they came.
constexpr int BatchSize = 4096;

void BM_FixedSizedAllocator(benchmark::State& state)
{
    ZU::FixedSizedAllocator allocator(128, 65536);
    const auto size = static_cast<std::size_t>(state.range(0));
    std::vector<void*> items(BatchSize);
    for (auto _ : state) {
        for (void*& item : items)
            item = allocator.allocate(size);
        benchmark::DoNotOptimize(items.data());
        for (void* item : items)
            allocator.deallocate(item);
    }
    state.SetItemsProcessed(state.iterations() * BatchSize);
}
BENCHMARK(BM_FixedSizedAllocator)->Arg(16)->Arg(100);

void BM_ProcessAllocator(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    std::vector<void*> items(BatchSize);
    for (auto _ : state) {
        for (void*& item : items)
            item = ::operator new(size);
        benchmark::DoNotOptimize(items.data());
        for (void* item : items)
            ::operator delete(item);
    }
    state.SetItemsProcessed(state.iterations() * BatchSize);
}
BENCHMARK(BM_ProcessAllocator)->Arg(16)->Arg(100);

} // namespace
