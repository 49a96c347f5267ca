#include "cstdmf/system_info.h"

#include <tuple>

namespace OVUtil {
namespace {

struct VersionRow {
    uint32_t major;
    uint32_t minor;
    uint32_t servicePack;
    const char* name;
};

// Tested in order; the first row the system reaches names it.
constexpr VersionRow versionTable[] = {
    {10, 0, 0, "Windows 10 or later"},
    {6, 3, 0, "Windows 8.1"},
    {6, 2, 0, "Windows 8"},
    {6, 1, 1, "Windows 7"},
    {6, 1, 0, "Windows 7"},
    {6, 0, 2, "Windows Vista"},
    {6, 0, 1, "Windows Vista"},
    {6, 0, 0, "Windows Vista"},
    {5, 1, 3, "Windows XP"},
    {5, 1, 2, "Windows XP"},
    {5, 1, 1, "Windows XP"},
    {5, 1, 0, "Windows XP"},
};

bool reaches(const OSVersion& system, uint32_t major, uint32_t minor, uint32_t servicePack)
{
    return std::tie(system.major, system.minor, system.servicePack) >= std::tie(major, minor, servicePack);
}

constexpr uint32_t memoryRefreshIntervalMs = 1000;

} // namespace

SystemInfo::SystemInfo(const SystemFacts& facts) : facts_(&facts) {}

void SystemInfo::queryOSVersion()
{
    OSVersion system = facts_->osVersion();
    if (!system.name.empty()) {
        osMajor_ = system.major;
        osMinor_ = system.minor;
        servicePack_ = system.servicePack;
        osName_ = std::move(system.name);
    } else {
        for (const VersionRow& row : versionTable) {
            if (reaches(system, row.major, row.minor, row.servicePack)) {
                osMajor_ = row.major;
                osMinor_ = row.minor;
                servicePack_ = row.servicePack;
                osName_ = row.name;
                break;
            }
        }
    }
    architecture_ = architectureName(facts_->processorArchitecture());
}

void SystemInfo::updateMemoryInfo()
{
    const uint32_t now = facts_->tickCount();
    // The first refresh happens whatever the clock reads: a tick count that is
    // still below the interval just after boot must not leave it at zero.
    if (memoryRefreshed_ && static_cast<uint32_t>(now - lastMemoryUpdate_) <= memoryRefreshIntervalMs)
        return;
    memoryRefreshed_ = true;
    lastMemoryUpdate_ = now;

    MemoryStatus status;
    if (facts_->memoryStatus(status)) {
        for (uint64_t* size : {&status.totalPhys, &status.availPhys, &status.totalPageFile, &status.availPageFile,
                               &status.totalVirtual, &status.availVirtual})
            *size >>= 10;
        memoryStatus_ = status;
    }

    // Without process counters the process figures keep their last values.
    ProcessMemoryCounters counters;
    if (facts_->processMemory(counters)) {
        for (uint64_t* size :
             {&counters.peakWorkingSetSize, &counters.workingSetSize, &counters.quotaPeakPagedPoolUsage,
              &counters.quotaPagedPoolUsage, &counters.quotaPeakNonPagedPoolUsage, &counters.quotaNonPagedPoolUsage,
              &counters.pagefileUsage, &counters.peakPagefileUsage, &counters.privateUsage})
            *size >>= 10;
        processMemory_ = counters;
        processMemoryAvailable_ = true;
    }
}

const char* architectureName(uint16_t architecture)
{
    switch (architecture) {
    case ArchitectureX86:
        return "x86";
    case ArchitectureArm:
        return "ARM";
    case ArchitectureIa64:
        return "IA64";
    case ArchitectureAmd64:
        return "x86_64";
    default:
        return "<Unknown>";
    }
}

bool isWindowsVersionOrGreater(uint16_t major, uint16_t minor, uint16_t servicePack, const SystemFacts& facts)
{
    const OSVersion system = facts.osVersion();
    return system.name.empty() && reaches(system, major, minor, servicePack);
}

} // namespace OVUtil
