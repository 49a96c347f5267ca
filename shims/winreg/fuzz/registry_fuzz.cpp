// Reads arbitrary hive files: no crash; what reads writes back the same.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "winreg/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<WinReg::Entry> entries;
    if (WinReg::parseHive(data, size, entries) && size > 0) {
        const std::vector<uint8_t> again = WinReg::writeHive(entries);
        if (again != std::vector<uint8_t>(data, data + size)) {
            __builtin_trap();
        }
    }
    return 0;
}
