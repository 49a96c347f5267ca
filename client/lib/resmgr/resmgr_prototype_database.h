#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "resmgr/binary_block.h"
#include "resmgr/hopscotch_table.h"
#include "resmgr/paths_storage.h"
#include "resmgr/prototype_dynamic_array.h"
#include "resmgr/prototype_info.h"
#include "resmgr/prototype_type.h"
#include "resmgr/prototype_type_registry.h"
#include "resmgr/resource_id.h"
#include "resmgr/resource_name_pool.h"

namespace resmgr {

struct PrototypesDatabasePrototype;

// Prebuilt asset descriptions ("prototypes") of every registered type and
// the storage of the texts behind 32-bit and 64-bit ids. At start-up the
// file "content/assets.bin" is read once, checked, and its pointers fixed up
// in place; lookups then hand out records inside it. A prototype the file
// does not hold is built on its first request from its source resource and
// kept in the type's dynamic array; one that fails to build is not tried
// again. Without the file every prototype is built on demand.
//
// Not locked: lookups run under the resource manager's prototypes lock, the
// path storage under its paths lock, the string storage under its string
// table lock.
class PrototypeDatabase {
public:
    static constexpr std::string_view kFilePath = "content/assets.bin";

    enum LoadResult : int { NotFound = 0, Corrupt = 1, Loaded = 2 };

    explicit PrototypeDatabase(const PrototypeTypeRegistry& registry = PrototypeTypeRegistry::instance());
    ~PrototypeDatabase();
    PrototypeDatabase(const PrototypeDatabase&) = delete;
    PrototypeDatabase& operator=(const PrototypeDatabase&) = delete;

    // Start-up: loads the file (fatal when it is corrupt; without it the
    // database is dynamic), then gives every type its dynamic array.
    void init();
    // Reads the file through the resource manager's root file system.
    int load();
    // The same with the file's bytes in hand (null: no file). The block is
    // kept for the database's life and rewritten in place.
    int load(BinaryPtr file, std::string_view path = kFilePath);
    // Adopts the unpacked root's tables; Loaded or Corrupt.
    int initStaticDatabase(PrototypesDatabasePrototype& root, std::string_view path = kFilePath);
    // Starts without a file: every type gets an empty static array and the
    // path storage starts afresh.
    void initDynamicDatabase();
    // Gives every registered type its dynamic array (once, after loading).
    void createDynamicArrays();
    // Destroys every type's static and dynamic array; records handed out are
    // gone afterwards.
    void destroyArrays();

    // The record of type T for the resource, built on demand; null when the
    // resource's entry is of another type (logged), or its build failed.
    template <typename T>
    const T* getPrototype(ResourceID id);

    // True when the entry's type is T's; otherwise logs and answers false.
    template <typename T>
    bool checkPrototypeType(ResourceID id, PrototypeInfo info) const;

    // Guarded by the resource manager's string-table lock.
    ResourceNamePool& strings() { return strings_; }
    // Guarded by the resource manager's paths lock.
    PathsStorage& pathsStorage() { return *pathsStorage_; }

    const PrototypeTypeRegistry& registry() const { return registry_; }
    const StaticPrototypeArray* staticArray(uint32_t typeIndex) const { return staticArrays_[typeIndex]; }
    const PrototypeDynamicArray* dynamicArray(uint32_t typeIndex) const { return dynamicArrays_[typeIndex]; }
    const HopscotchTable<uint64_t>& dynamicMap() const { return dynamicMap_; }
    bool hasFile() const { return file_ != nullptr; }

private:
    // The resource's path, rebuilt from the path storage, for messages; its
    // id where no path can be built.
    std::string pathOf(ResourceID id) const;
    bool checkType(ResourceID id, PrototypeInfo info, uint32_t typeIndex) const;
    // The static record of an entry, or null when the entry points outside
    // its type's array.
    std::byte* staticRecord(PrototypeInfo info, uint32_t recordSize) const;
    int32_t findStatic(ResourceID id) const;
    // Records the outcome of a build in the dynamic map.
    void setDynamicEntry(ResourceID id, PrototypeInfo info);

    template <typename T>
    T* createDynamicPrototype(ResourceID id);

    const PrototypeTypeRegistry& registry_;
    BinaryPtr file_;
    std::array<StaticPrototypeArray*, PrototypeTypeRegistry::kMaxTypes> staticArrays_{};
    std::array<PrototypeDynamicArray*, PrototypeTypeRegistry::kMaxTypes> dynamicArrays_{};
    HopscotchTable<uint64_t> dynamicMap_;
    red::data::HashMapPrototype<uint64_t> staticMap_{};
    ResourceNamePool strings_;
    std::unique_ptr<PathsStorage> pathsStorage_;
};

// --- Lookup ---

template <typename T>
bool PrototypeDatabase::checkPrototypeType(ResourceID id, PrototypeInfo info) const
{
    return checkType(id, info, PrototypeType<T>::kIndex);
}

template <typename T>
T* PrototypeDatabase::createDynamicPrototype(ResourceID id)
{
    constexpr uint32_t type = PrototypeType<T>::kIndex;
    PrototypeDynamicArray* array = dynamicArrays_[type];
    const uint32_t slot = array != nullptr ? array->allocate() : PrototypeDynamicArray::kNoSlot;
    if (slot == PrototypeDynamicArray::kNoSlot) {
        setDynamicEntry(id, PrototypeInfo::make(PrototypeInfo::kNoRecord, type, PrototypeState::Failed));
        return nullptr;
    }
    T* record = new (array->record(slot)) T();
    PrototypeType<T>::clear(*record);
    if (PrototypeType<T>::build(*record, id)) {
        setDynamicEntry(id, PrototypeInfo::make(slot, type, PrototypeState::Ready));
        return record;
    }
    setDynamicEntry(id, PrototypeInfo::make(PrototypeInfo::kNoRecord, type, PrototypeState::Failed));
    registry_.at(type)->releaseRecord(reinterpret_cast<std::byte*>(record));
    array->release(slot);
    return nullptr;
}

template <typename T>
const T* PrototypeDatabase::getPrototype(ResourceID id)
{
    constexpr uint32_t type = PrototypeType<T>::kIndex;
    if (const int32_t at = dynamicMap_.find(id); at >= 0) {
        const PrototypeInfo info{dynamicMap_.valueAt(at)};
        if (!checkType(id, info, type))
            return nullptr;
        switch (info.state()) {
        case PrototypeState::ToBuild:
            return createDynamicPrototype<T>(id);
        case PrototypeState::Ready:
            if (dynamicArrays_[type] == nullptr || !dynamicArrays_[type]->isLive(info.recordIndex()))
                return nullptr;
            return std::launder(reinterpret_cast<const T*>(dynamicArrays_[type]->record(info.recordIndex())));
        default:
            return nullptr;
        }
    }
    if (const int32_t at = findStatic(id); at >= 0) {
        const PrototypeInfo info{hopscotchValue(staticMap_.values, at)};
        if (!checkType(id, info, type))
            return nullptr;
        if (info.state() != PrototypeState::Ready)
            return nullptr;
        return std::launder(reinterpret_cast<const T*>(staticRecord(info, sizeof(T))));
    }
    return createDynamicPrototype<T>(id);
}

} // namespace resmgr
