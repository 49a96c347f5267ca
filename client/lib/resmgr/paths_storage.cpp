#include "resmgr/paths_storage.h"

#include <cstring>
#include <new>

#include "zuCore/fixed_sized_allocator.h"

namespace resmgr {
namespace {

constexpr size_t kMaxPooledItem = 128;
constexpr size_t kPoolBytes = 65536;
constexpr size_t kInitialBuckets = 8;

// The map's nodes and buckets come from a pool allocator that every copy of
// this allocator (the map rebinds it) shares.
template <typename T>
class PoolAllocator {
public:
    using value_type = T;

    explicit PoolAllocator(std::shared_ptr<ZU::FixedSizedAllocator> pool) : pool_(std::move(pool)) {}
    template <typename U>
    PoolAllocator(const PoolAllocator<U>& other) : pool_(other.pool())
    {
    }

    T* allocate(size_t count) { return static_cast<T*>(pool_->allocate(count * sizeof(T))); }
    void deallocate(T* items, size_t) { pool_->deallocate(items); }

    const std::shared_ptr<ZU::FixedSizedAllocator>& pool() const { return pool_; }

    template <typename U>
    bool operator==(const PoolAllocator<U>& other) const
    {
        return pool_ == other.pool();
    }

private:
    std::shared_ptr<ZU::FixedSizedAllocator> pool_;
};

// The ids are hash values already.
struct IdentityHash {
    size_t operator()(ResourceID id) const { return static_cast<size_t>(id); }
};

using RecordMap = std::unordered_map<ResourceID, const PathInfoPrototype*, IdentityHash, std::equal_to<>,
                                     PoolAllocator<std::pair<const ResourceID, const PathInfoPrototype*>>>;

std::shared_ptr<ZU::FixedSizedAllocator> makePool()
{
    auto pool = std::make_shared<ZU::FixedSizedAllocator>(kMaxPooledItem, kPoolBytes);
    pool->setMemoryFunctions([](size_t size, ZU::FixedSizedAllocator::MemoryKind) { return ::operator new(size); },
                             [](void* memory, ZU::FixedSizedAllocator::MemoryKind) { ::operator delete(memory); });
    return pool;
}

} // namespace

struct PathsStorage::Table {
    explicit Table(size_t buckets)
        : map(buckets, IdentityHash(), std::equal_to<>(), RecordMap::allocator_type(makePool()))
    {
        map.max_load_factor(1.0f);
    }
    RecordMap map;
};

PathsStorage::PathsStorage() : records_(std::make_unique<Table>(kInitialBuckets)) {}

PathsStorage::~PathsStorage()
{
    records_.reset();
    freeOwnedRecords();
}

ResourceID PathsStorage::addPath(std::string_view path)
{
    const ResourceID id = ResourceIds::cityHash64(path);
    if (records_->map.contains(id))
        return id;

    std::string_view work = path;
    ResourceID current = id;
    while (current != 0 && !records_->map.contains(current)) {
        const size_t slash = work.rfind('/');
        if (slash == std::string_view::npos) {
            createRecord(current, work);
            break;
        }
        PathInfoPrototype* record = createRecord(current, work.substr(slash + 1));
        work = work.substr(0, slash);
        current = ResourceIds::cityHash64(work);
        record->parentId = current;
    }
    return id;
}

PathInfoPrototype* PathsStorage::createRecord(ResourceID id, std::string_view name)
{
    auto* record = new PathInfoPrototype;
    record->selfId = id;
    record->name.size = static_cast<uint32_t>(name.size() + 1);
    record->name.data = new char[name.size() + 1];
    std::memcpy(record->name.data, name.data(), name.size());
    record->name.data[name.size()] = '\0';
    ownedRecords_.push_back(record);
    records_->map.emplace(id, record);
    return record;
}

void PathsStorage::freeOwnedRecords()
{
    for (PathInfoPrototype* record : ownedRecords_) {
        delete[] record->name.data;
        delete record;
    }
    ownedRecords_.clear();
}

void PathsStorage::reserve(size_t count)
{
    auto fresh = std::make_unique<Table>(kInitialBuckets);
    fresh->map.reserve(count);
    records_ = std::move(fresh);
}

void PathsStorage::loadStatic(const PathsStoragePrototype& stored)
{
    records_->map.clear();
    freeOwnedRecords();
    for (uint32_t i = 0; i < stored.count; ++i) {
        const PathInfoPrototype& record = stored.data[i];
        records_->map.emplace(record.selfId, &record);
    }
}

const PathInfoPrototype* PathsStorage::find(ResourceID id) const
{
    const auto it = records_->map.find(id);
    return it != records_->map.end() ? it->second : nullptr;
}

PathsStorage::Walk PathsStorage::pathOf(ResourceID id, size_t maxLength, std::string& path) const
{
    path.clear();
    std::vector<std::string_view> names;
    size_t length = 0;
    const PathInfoPrototype* record = find(id);
    while (true) {
        if (record == nullptr)
            return Walk::Unknown;
        if (names.size() == size())
            return Walk::TooLong;
        const std::string_view name = record->name.view();
        length += name.size() + (names.empty() ? 0 : 1);
        if (length > maxLength)
            return Walk::TooLong;
        names.push_back(name);
        if (record->parentId == 0)
            break;
        record = find(record->parentId);
    }
    path.reserve(length);
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (name != names.rbegin())
            path += '/';
        path += *name;
    }
    return Walk::Built;
}

size_t PathsStorage::size() const
{
    return records_->map.size();
}

} // namespace resmgr
