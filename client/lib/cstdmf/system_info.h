#pragma once

#include "cstdmf/system_facts.h"

#include <cstdint>
#include <string>

namespace OVUtil {

// Operating-system version, name and architecture, and the machine's and the
// process's memory figures in KiB. Not locked: its owner updates and reads it
// on one thread at a time.
class SystemInfo {
public:
    explicit SystemInfo(const SystemFacts& facts = hostSystemFacts());

    // Fills the version, the name and the architecture. A Windows system is
    // stored as the first row of the version table that it reaches (so any
    // 10.x is stored as 10.0); a Windows system below every row keeps the
    // previous values. Any other system is stored as it names itself.
    void queryOSVersion();

    // Refreshes the memory figures, at most once per second after the first
    // refresh. Safe in a signal handler: takes no lock and allocates nothing.
    void updateMemoryInfo();

    uint32_t osMajor() const { return osMajor_; }
    uint32_t osMinor() const { return osMinor_; }
    const std::string& osName() const { return osName_; }
    uint32_t servicePack() const { return servicePack_; }
    const std::string& architecture() const { return architecture_; }

    // In KiB, except the load percentage.
    const MemoryStatus& memoryStatus() const { return memoryStatus_; }
    // In KiB; valid when processMemoryAvailable().
    const ProcessMemoryCounters& processMemory() const { return processMemory_; }
    bool processMemoryAvailable() const { return processMemoryAvailable_; }

private:
    const SystemFacts* facts_;
    uint32_t osMajor_ = 0;
    uint32_t osMinor_ = 0;
    std::string osName_;
    uint32_t servicePack_ = 0;
    std::string architecture_;
    MemoryStatus memoryStatus_;
    ProcessMemoryCounters processMemory_;
    bool processMemoryAvailable_ = false;
    bool memoryRefreshed_ = false;
    uint32_t lastMemoryUpdate_ = 0;
};

// The name of a processor architecture code: "x86", "ARM", "IA64", "x86_64"
// or "<Unknown>".
const char* architectureName(uint16_t architecture);

// Whether the system is at least the given Windows version. A system that is
// not Windows is no Windows version: callers take their fallback paths.
bool isWindowsVersionOrGreater(uint16_t major, uint16_t minor, uint16_t servicePack,
                               const SystemFacts& facts = hostSystemFacts());

} // namespace OVUtil
