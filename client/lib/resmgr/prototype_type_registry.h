#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "resmgr/prototype_dynamic_array.h"

namespace resmgr {

// The packed array of one prototype type in "content/assets.bin"
// (PrototypesDatabasePrototype::PrototypesGenericArray), which is also
// where packing a dynamic array puts its block.
struct PrototypesGenericArray {
    uint32_t prototypeMagic = 0;
    uint32_t prototypeChecksum = 0;
    uint32_t size = 0;
    uint32_t padding = 0;
    std::byte* data = nullptr;
};
static_assert(sizeof(PrototypesGenericArray) == 24);

// The records of one type inside the loaded file.
struct StaticPrototypeArray {
    std::byte* items = nullptr;
    int32_t count = 0;
};

// Everything the database needs to know of a prototype type without knowing
// the type.
struct PrototypeTypeInfo {
    uint32_t recordSize = 0;
    std::string_view name;
    // MurmurHash3 of the name; the file's prototypeMagic.
    uint32_t nameHash = 0;
    // MurmurHash3 of the layout signature; the file's prototypeChecksum.
    uint32_t layoutHash = 0;

    StaticPrototypeArray* (*createEmptyStaticArray)() = nullptr;
    // Unpacks the type's packed block in place; null (logged) when it is
    // malformed.
    StaticPrototypeArray* (*createStaticArray)(std::byte* data, uint64_t size) = nullptr;
    PrototypeDynamicArray* (*createDynamicArray)(uint32_t recordSize) = nullptr;
    // Packs the live records into a new block (std::malloc) in `out`; false
    // (logged) on failure, when a block may still have been attached.
    bool (*dumpDynamicArray)(const PrototypeDynamicArray& array, PrototypesGenericArray& out) = nullptr;
    void (*destroyStaticArray)(StaticPrototypeArray* array) = nullptr;
    // Releases what every live record owns, then the array.
    void (*destroyDynamicArray)(PrototypeDynamicArray* array) = nullptr;
    // Releases what one record built at run time owns; stops silently at the
    // first inconsistency.
    void (*releaseRecord)(std::byte* record) = nullptr;
};

// The prototype types of the program, by fixed index, registered before
// main and read-only afterwards. The database file lists the registered
// types in index order.
class PrototypeTypeRegistry {
public:
    static constexpr uint32_t kMaxTypes = 64;

    // The program's registry.
    static PrototypeTypeRegistry& instance();

    // False when the index is out of range or taken.
    bool add(uint32_t index, const PrototypeTypeInfo& info);

    const PrototypeTypeInfo* at(uint32_t index) const
    {
        return index < kMaxTypes && used_[index] ? &entries_[index] : nullptr;
    }
    uint32_t count() const { return count_; }
    // The registered indices, ascending.
    std::vector<uint32_t> indices() const;

private:
    std::array<PrototypeTypeInfo, kMaxTypes> entries_{};
    std::array<bool, kMaxTypes> used_{};
    uint32_t count_ = 0;
};

// The operations every type shares.
namespace prototype_types {
StaticPrototypeArray* createEmptyStaticArray();
PrototypeDynamicArray* createDynamicArray(uint32_t recordSize);
void destroyStaticArray(StaticPrototypeArray* array);
} // namespace prototype_types

} // namespace resmgr
