#pragma once

// The device layer speaks one vocabulary of results: the eleven DXGI codes
// that have a Direct3D 9 counterpart are turned into it, so tests of the
// result and its text read the same whichever interface reported it.

#include <cstdint>

namespace ari::device::d3d {

// Every other code comes back as it came in; the severity bit never changes
// and mapping twice equals mapping once.
int32_t mapDXGIResult(int32_t result);

} // namespace ari::device::d3d
