#pragma once

#include "dbghelp/minidump.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reads dumps written by writeMiniDump (minidump_format.md).
namespace dbghelp {

struct MiniDump {
    DumpType type = DumpType::Normal;
    uint32_t processId = 0;
    uint32_t threadId = 0;
    std::optional<DumpException> exception;

    struct Context {
        uint32_t threadId = 0;
        std::vector<uint64_t> registers;
    };
    std::optional<Context> context;

    std::string memoryMap;

    struct Memory {
        uint64_t address = 0;
        std::string bytes;
    };
    std::vector<Memory> memory;

    // The memory stream that holds `size` bytes at `address`, or null.
    const Memory* memoryAt(uint64_t address, uint64_t size = 1) const;
};

// Parses a whole dump; on malformed input returns nothing and says why in
// `error` when given.
std::optional<MiniDump> parseMiniDump(std::string_view bytes, std::string* error = nullptr);

} // namespace dbghelp
