#pragma once

#include <cstdint>

namespace OV::Mercury {

// The Windows C run time's rand(): a per-thread linear congruential
// generator seeded with 1, answering 0 to 32767. The transport's artificial
// loss and latency are worked out against that range, so they use this
// generator rather than the system's, whose range is far wider.
inline constexpr int kCRuntimeRandMax = 0x7FFF;

int cRuntimeRand();
void cRuntimeSrand(uint32_t seed);

} // namespace OV::Mercury
