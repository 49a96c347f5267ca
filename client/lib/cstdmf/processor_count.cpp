#include "cstdmf/processor_count.h"

#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace Concurrency {
namespace {

// "0-3,8,10-11" -> {0, 1, 2, 3, 8, 10, 11}; empty on anything malformed.
std::vector<uint32_t> parseCpuList(const std::string& text)
{
    std::vector<uint32_t> cpus;
    std::stringstream ranges(text);
    std::string range;
    while (std::getline(ranges, range, ',')) {
        unsigned first = 0, last = 0;
        char dash = 0;
        std::istringstream parts(range);
        if (!(parts >> first))
            return {};
        last = first;
        if (parts >> dash && (dash != '-' || !(parts >> last) || last < first || last - first > 65536))
            return {};
        for (unsigned cpu = first; cpu <= last; ++cpu)
            cpus.push_back(cpu);
    }
    return cpus;
}

bool readNumber(const std::string& path, long& value)
{
    std::ifstream file(path);
    return bool(file >> value);
}

} // namespace

ProcessorCounts countProcessors(const std::string& cpuRoot)
{
    std::string online;
    std::getline(std::ifstream(cpuRoot + "/online"), online);
    const std::vector<uint32_t> cpus = parseCpuList(online);

    ProcessorCounts counts{uint32_t(cpus.size()), 0};
    if (counts.logical == 0) {
        const long configured = sysconf(_SC_NPROCESSORS_ONLN);
        counts.logical = configured > 0 ? uint32_t(configured) : 1;
    }

    std::set<std::pair<long, long>> cores;
    for (uint32_t cpu : cpus) {
        const std::string topology = cpuRoot + "/cpu" + std::to_string(cpu) + "/topology/";
        long package = 0, core = 0;
        if (readNumber(topology + "physical_package_id", package) && readNumber(topology + "core_id", core))
            cores.emplace(package, core);
    }
    counts.physical = cores.empty() ? counts.logical : cores.size();
    return counts;
}

namespace {
const ProcessorCounts& machineCounts()
{
    static const ProcessorCounts counts = countProcessors("/sys/devices/system/cpu");
    return counts;
}
} // namespace

uint32_t logicalProcessorCount()
{
    return machineCounts().logical;
}

uint64_t physicalCoreCount()
{
    return machineCounts().physical;
}

} // namespace Concurrency
