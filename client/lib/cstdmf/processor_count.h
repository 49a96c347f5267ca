#pragma once

#include <cstdint>
#include <string>

namespace Concurrency {

struct ProcessorCounts {
    uint32_t logical;
    uint64_t physical;
};

// Counts the online processors described under a directory laid out as
// /sys/devices/system/cpu. Physical cores are the distinct (package, core)
// pairs of the online processors. Missing information falls back to what
// the C library reports, and each count is at least 1.
ProcessorCounts countProcessors(const std::string& cpuRoot);

// The machine's counts, read on first use and kept for the process.
uint32_t logicalProcessorCount();
uint64_t physicalCoreCount();

} // namespace Concurrency
