#include "network/c_runtime_rand.h"

namespace OV::Mercury {

namespace {

thread_local uint32_t state = 1;

} // namespace

int cRuntimeRand()
{
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & kCRuntimeRandMax);
}

void cRuntimeSrand(uint32_t seed)
{
    state = seed;
}

} // namespace OV::Mercury
