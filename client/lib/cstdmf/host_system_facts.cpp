#include "cstdmf/internal/proc_file.h"
#include "cstdmf/system_facts.h"

#include <sys/resource.h>
#include <sys/utsname.h>
#include <time.h>

#include <charconv>
#include <fstream>
#include <string_view>

namespace OVUtil {
namespace {

// The user address space of an x86-64 or AArch64 process with 4-level paging.
constexpr uint64_t userAddressSpace = uint64_t{1} << 47;

// The PRETTY_NAME of os-release, without its quotes.
std::string distributionName()
{
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream file(path);
        std::string line;
        while (std::getline(file, line)) {
            constexpr std::string_view key = "PRETTY_NAME=";
            if (!line.starts_with(key))
                continue;
            std::string value = line.substr(key.size());
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            if (!value.empty())
                return value;
        }
    }
    return {};
}

class HostSystemFacts final : public SystemFacts {
public:
    OSVersion osVersion() const override
    {
        OSVersion version;
        utsname names{};
        if (::uname(&names) == 0) {
            // The kernel release begins "major.minor".
            const std::string_view release = names.release;
            const char* const end = release.data() + release.size();
            const auto major = std::from_chars(release.data(), end, version.major);
            if (major.ec == std::errc{} && major.ptr != end && *major.ptr == '.')
                std::from_chars(major.ptr + 1, end, version.minor);
            version.name = names.sysname;
        }
        std::string distribution = distributionName();
        if (!distribution.empty())
            version.name = std::move(distribution);
        if (version.name.empty())
            version.name = "Unknown";
        return version;
    }

    uint16_t processorArchitecture() const override
    {
        utsname names{};
        if (::uname(&names) != 0)
            return ArchitectureUnknown;
        const std::string_view machine = names.machine;
        if (machine == "x86_64")
            return ArchitectureAmd64;
        if (machine == "aarch64")
            return ArchitectureArm64;
        if (machine == "ia64")
            return ArchitectureIa64;
        if (machine.starts_with("arm"))
            return ArchitectureArm;
        if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86")
            return ArchitectureX86;
        return ArchitectureUnknown;
    }

    bool memoryStatus(MemoryStatus& status) const override
    {
        char buffer[4096];
        const std::string_view meminfo = Internal::readSmallFile("/proc/meminfo", buffer, sizeof(buffer));
        uint64_t total = 0, available = 0, swapTotal = 0, swapFree = 0;
        if (!Internal::findFigure(meminfo, "MemTotal", total) || total == 0)
            return false;
        if (!Internal::findFigure(meminfo, "MemAvailable", available))
            Internal::findFigure(meminfo, "MemFree", available);
        Internal::findFigure(meminfo, "SwapTotal", swapTotal);
        Internal::findFigure(meminfo, "SwapFree", swapFree);

        status = MemoryStatus{};
        status.totalPhys = total;
        status.availPhys = available;
        status.memoryLoad = static_cast<uint32_t>((total - std::min(available, total)) * 100 / total);
        status.totalPageFile = total + swapTotal;
        status.availPageFile = available + swapFree;

        rlimit limit{};
        status.totalVirtual = userAddressSpace;
        if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            status.totalVirtual = std::min<uint64_t>(limit.rlim_cur, userAddressSpace);
        const std::string_view processStatus = Internal::readSmallFile("/proc/self/status", buffer, sizeof(buffer));
        uint64_t mapped = 0;
        Internal::findFigure(processStatus, "VmSize", mapped);
        status.availVirtual = status.totalVirtual - std::min(mapped, status.totalVirtual);
        return true;
    }

    bool processMemory(ProcessMemoryCounters& counters) const override
    {
        char buffer[4096];
        const std::string_view status = Internal::readSmallFile("/proc/self/status", buffer, sizeof(buffer));
        uint64_t resident = 0, peakResident = 0, anonymous = 0, swapped = 0;
        if (!Internal::findFigure(status, "VmRSS", resident))
            return false;
        Internal::findFigure(status, "VmHWM", peakResident);
        Internal::findFigure(status, "RssAnon", anonymous);
        Internal::findFigure(status, "VmSwap", swapped);

        counters = ProcessMemoryCounters{};
        counters.workingSetSize = resident;
        counters.peakWorkingSetSize = std::max(peakResident, resident);
        // Private memory the process has touched, in memory or swapped out:
        // what Windows charges against the commit limit.
        counters.privateUsage = anonymous + swapped;
        counters.pagefileUsage = counters.privateUsage;
        counters.peakPagefileUsage = counters.privateUsage;

        rusage usage{};
        if (::getrusage(RUSAGE_SELF, &usage) == 0)
            counters.pageFaultCount = static_cast<uint32_t>(usage.ru_minflt + usage.ru_majflt);
        return true;
    }

    uint32_t tickCount() const override
    {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000 +
                                     static_cast<uint64_t>(now.tv_nsec) / 1000000);
    }
};

// Constant-initialised, so even a first use inside a signal handler takes no
// initialisation guard.
constinit const HostSystemFacts hostFacts;

} // namespace

const SystemFacts& hostSystemFacts()
{
    return hostFacts;
}

} // namespace OVUtil
