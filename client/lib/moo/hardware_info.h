#pragma once

// What the machine's management interface tells about the graphics
// hardware. This platform has no such interface: memory reads as 0 and the
// vendor as unknown.

#include <cstddef>
#include <cstdint>

namespace Moo {

enum class GpuVendorClass : int32_t { Unknown = 0, Nvidia = 1, Amd = 2, Intel = 3 };

struct VideoMemoryInfo {
    size_t dedicatedVideoMemory = 0;
    size_t sharedSystemMemory = 0;
    size_t availableVideoMemory = 0; // in MiB
};

// The process-wide copy, refreshed after device creation and resets.
inline VideoMemoryInfo videoMemoryInfo;

inline VideoMemoryInfo queryVideoMemory()
{
    return {};
}
inline GpuVendorClass gpuVendorClass(bool refresh)
{
    (void)refresh;
    return GpuVendorClass::Unknown;
}

} // namespace Moo
