#pragma once

#include <cstdint>
#include <string>

namespace OVUtil {

// The version of the running system. A Windows system leaves `name` empty and
// is named by the Windows version table; any other system names itself.
struct OSVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t servicePack = 0;
    std::string name;
};

// Processor architecture codes as the Windows system information reports them.
enum ProcessorArchitecture : uint16_t {
    ArchitectureX86 = 0,
    ArchitectureArm = 5,
    ArchitectureIa64 = 6,
    ArchitectureAmd64 = 9,
    ArchitectureArm64 = 12,
    ArchitectureUnknown = 0xFFFF,
};

// The machine's memory, in the figures of the Windows memory status: the page
// file figures are the commit limit (physical memory plus swap) and its
// remainder; the virtual figures are the process's user address space.
struct MemoryStatus {
    uint32_t memoryLoad = 0; // percent of physical memory in use
    uint64_t totalPhys = 0;
    uint64_t availPhys = 0;
    uint64_t totalPageFile = 0;
    uint64_t availPageFile = 0;
    uint64_t totalVirtual = 0;
    uint64_t availVirtual = 0;
    uint64_t availExtendedVirtual = 0;
};

// The process's memory counters in the Windows layout. Pool quotas have no
// counterpart on every system and may stay zero.
struct ProcessMemoryCounters {
    uint32_t pageFaultCount = 0;
    uint64_t peakWorkingSetSize = 0;
    uint64_t workingSetSize = 0;
    uint64_t quotaPeakPagedPoolUsage = 0;
    uint64_t quotaPagedPoolUsage = 0;
    uint64_t quotaPeakNonPagedPoolUsage = 0;
    uint64_t quotaNonPagedPoolUsage = 0;
    uint64_t pagefileUsage = 0;
    uint64_t peakPagefileUsage = 0;
    uint64_t privateUsage = 0;
};

// Where system information comes from. The host's facts are the default;
// tests inject their own.
class SystemFacts {
public:
    virtual ~SystemFacts() = default;

    virtual OSVersion osVersion() const = 0;
    virtual uint16_t processorArchitecture() const = 0;

    // Sizes in bytes. The memory readers and the tick count are called on the
    // crash path, inside a signal handler: implementations must neither
    // allocate nor lock.
    virtual bool memoryStatus(MemoryStatus& bytes) const = 0;
    // False when the process counters are not available.
    virtual bool processMemory(ProcessMemoryCounters& bytes) const = 0;
    // Milliseconds on a monotonic clock, wrapping at 32 bits.
    virtual uint32_t tickCount() const = 0;
};

// The running system: uname, /etc/os-release, /proc/meminfo, /proc/self/status.
const SystemFacts& hostSystemFacts();

} // namespace OVUtil
