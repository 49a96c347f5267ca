#pragma once

#include <cstdint>

namespace resmgr {

// What the resource maps of the prototype database hold for a resource:
// bits 0-1 the state, bits 2-7 the type index, bits 8-31 the record index
// in the type's static array (file map) or dynamic array (run-time map).
enum class PrototypeState : uint32_t {
    Ready = 0,
    ToBuild = 1,
    Failed = 2,
    Unavailable = 3,
};

struct PrototypeInfo {
    // No record: all 24 bits set.
    static constexpr uint32_t kNoRecord = 0xFFFFFF;

    uint32_t value = 0;

    static constexpr PrototypeInfo make(uint32_t recordIndex, uint32_t typeIndex, PrototypeState state)
    {
        return {recordIndex << 8 | ((typeIndex * 4) & 0xFF) | (static_cast<uint32_t>(state) & 3)};
    }

    constexpr PrototypeState state() const { return static_cast<PrototypeState>(value & 3); }
    constexpr uint32_t typeIndex() const { return (value >> 2) & 0x3F; }
    constexpr uint32_t recordIndex() const { return value >> 8; }
};

} // namespace resmgr
