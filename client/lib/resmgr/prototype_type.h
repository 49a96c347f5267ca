#pragma once

// What a prototype type declares beside its record, and the registry entry
// generated from it.
//
// Each record type T has
//   - a packing::Schema<T> (its fields, in visit order, and its name), from
//     which the passes and the layout signature derive;
//   - a PrototypeType<T> specialisation:
//       static constexpr uint32_t kIndex;          // its fixed type index
//       static void clear(T& record);              // a new dynamic record
//       static bool build(T& record, ResourceID);  // fills it from its source
// and registers itself before main with a PrototypeRegistration<T>.
//
// Records built at run time own their arrays; loaders allocate them with
// packing::allocateArray (the release pass frees them with std::free).

#include <atomic>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "resmgr/prototype_layout.h"
#include "resmgr/prototype_packing.h"
#include "resmgr/prototype_type_registry.h"
#include "resmgr/resource_id.h"

namespace resmgr {

template <typename T>
struct PrototypeType;

// Where another part of the program installs the function that builds
// records of a type from their source resource (tests install fakes).
template <typename Loader>
class LoaderSlot {
public:
    // Answers the loader it replaces.
    Loader install(Loader loader) { return loader_.exchange(loader); }
    Loader get() const { return loader_.load(); }

private:
    std::atomic<Loader> loader_{nullptr};
};

// Logs that no loader is installed for the type; the build fails.
void logMissingLoader(std::string_view typeName);

namespace prototype_types {

// Logs that a type's records do not lie on their alignment.
void logMisalignedRecords(std::string_view typeName);

template <typename T>
StaticPrototypeArray* createStaticArray(std::byte* data, uint64_t size)
{
    const auto array = packing::createStaticArray<T>(data, size, packing::Schema<T>::name);
    if (!array)
        return nullptr;
    // Records are handed out as T: they must lie where a T may.
    if (reinterpret_cast<uintptr_t>(array->items) % alignof(T) != 0) {
        logMisalignedRecords(packing::Schema<T>::name);
        return nullptr;
    }
    return new StaticPrototypeArray{reinterpret_cast<std::byte*>(array->items), array->count};
}

template <typename T>
bool dumpDynamicArray(const PrototypeDynamicArray& array, PrototypesGenericArray& out)
{
    std::vector<T> records;
    records.reserve(array.liveCount());
    array.forEachLive([&](uint32_t, const char* record) {
        records.emplace_back();
        std::memcpy(static_cast<void*>(&records.back()), record, sizeof(T));
    });
    std::byte* block = nullptr;
    uint64_t size = 0;
    const bool ok = packing::dumpArray<T>(std::span<const T>(records), packing::Schema<T>::name, block, size);
    out.data = block;
    out.size = static_cast<uint32_t>(size);
    return ok;
}

template <typename T>
void releaseRecord(std::byte* record)
{
    packing::Error ignored;
    packing::release(*std::launder(reinterpret_cast<T*>(record)), ignored);
}

template <typename T>
void destroyDynamicArray(PrototypeDynamicArray* array)
{
    if (array == nullptr)
        return;
    array->forEachLive([](uint32_t, char* record) { releaseRecord<T>(reinterpret_cast<std::byte*>(record)); });
    delete array;
}

} // namespace prototype_types

template <typename T>
PrototypeTypeInfo prototypeTypeInfo()
{
    PrototypeTypeInfo info;
    info.recordSize = sizeof(T);
    info.name = packing::Schema<T>::name;
    info.nameHash = Murmur3Hasher::hashText(info.name);
    info.layoutHash = layoutHash<T>();
    info.createEmptyStaticArray = &prototype_types::createEmptyStaticArray;
    info.createStaticArray = &prototype_types::createStaticArray<T>;
    info.createDynamicArray = &prototype_types::createDynamicArray;
    info.dumpDynamicArray = &prototype_types::dumpDynamicArray<T>;
    info.destroyStaticArray = &prototype_types::destroyStaticArray;
    info.destroyDynamicArray = &prototype_types::destroyDynamicArray<T>;
    info.releaseRecord = &prototype_types::releaseRecord<T>;
    return info;
}

// Registers T in the program's registry when constructed (as a static).
template <typename T>
struct PrototypeRegistration {
    PrototypeRegistration() { PrototypeTypeRegistry::instance().add(PrototypeType<T>::kIndex, prototypeTypeInfo<T>()); }
};

} // namespace resmgr
