#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "cstdmf/packed_values.h"

namespace {

std::vector<uint8_t> randomRecords(size_t count, size_t size)
{
    std::mt19937 random(42);
    std::vector<uint8_t> bytes(count * size);
    for (uint8_t& byte : bytes)
        byte = uint8_t(random());
    return bytes;
}

// Packed 7-byte positions decoded per second.
void BM_UnpackPackedXYZ(benchmark::State& state)
{
    constexpr size_t kRecords = 4096;
    const std::vector<uint8_t> records = randomRecords(kRecords, 7);
    size_t next = 0;
    for (auto _ : state) {
        float x, y, z;
        OV::unpackPackedXYZ(&records[next * 7], x, y, z, 1.0f);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        benchmark::DoNotOptimize(z);
        next = (next + 1) % kRecords;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnpackPackedXYZ);

// Packed 4-byte directions decoded per second.
void BM_UnpackYawPitchRoll32(benchmark::State& state)
{
    constexpr size_t kRecords = 4096;
    const std::vector<uint8_t> records = randomRecords(kRecords, 4);
    size_t next = 0;
    for (auto _ : state) {
        float yaw, pitch, roll;
        OV::unpackYawPitchRoll32(&records[next * 4], yaw, pitch, roll);
        benchmark::DoNotOptimize(yaw);
        benchmark::DoNotOptimize(pitch);
        benchmark::DoNotOptimize(roll);
        next = (next + 1) % kRecords;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnpackYawPitchRoll32);

} // namespace
