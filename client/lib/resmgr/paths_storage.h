#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "resmgr/resource_id.h"

namespace ZU {
class FixedSizedAllocator;
}

namespace resmgr {

// A counted text: `size` bytes at `data`, the last of them a NUL.
struct SimpleStringPrototype {
    uint32_t size = 0;
    uint32_t padding = 0;
    char* data = nullptr;

    std::string_view view() const
    {
        return size == 0 || data == nullptr ? std::string_view() : std::string_view(data, size - 1);
    }
};
static_assert(sizeof(SimpleStringPrototype) == 16);

// One path component: the path's id, its directory's id (0 at the top) and
// the component's name. The prototype database stores these as they are.
struct PathInfoPrototype {
    ResourceID selfId = 0;
    ResourceID parentId = 0;
    SimpleStringPrototype name;
};
static_assert(sizeof(PathInfoPrototype) == 32);

// The paths table of the prototype database.
struct PathsStoragePrototype {
    uint32_t count = 0;
    uint32_t padding = 0;
    PathInfoPrototype* data = nullptr;
};
static_assert(sizeof(PathsStoragePrototype) == 16);

// Every resource path the program has turned into an id, kept as a tree of
// components so that an id can be turned back into its path. Records loaded
// from the prototype database are pointed to where they lie; records made at
// run time are owned here. Not locked: callers hold the resource manager's
// paths lock.
class PathsStorage {
public:
    PathsStorage();
    ~PathsStorage();
    PathsStorage(const PathsStorage&) = delete;
    PathsStorage& operator=(const PathsStorage&) = delete;

    // Registers the path (taken exactly as given: callers normalise it first)
    // and its missing ancestors; answers its id.
    ResourceID addPath(std::string_view path);

    // A fresh empty table sized for `count` records.
    void reserve(size_t count);
    // Forgets the records made at run time and serves the stored ones (the
    // first record of an id wins).
    void loadStatic(const PathsStoragePrototype& stored);

    // The record of an id, or null.
    const PathInfoPrototype* find(ResourceID id) const;

    enum class Walk { Built, Unknown, TooLong };
    // Rebuilds the path of an id into `path` from its records, up to
    // `maxLength` characters. Unknown when the id or one of its ancestors has
    // no record. Records read from a file may name one another in a loop: a
    // walk of more steps than there are records never ends, and is TooLong.
    Walk pathOf(ResourceID id, size_t maxLength, std::string& path) const;
    size_t size() const;

private:
    struct Table;

    PathInfoPrototype* createRecord(ResourceID id, std::string_view name);
    void freeOwnedRecords();

    std::unique_ptr<Table> records_;
    std::vector<PathInfoPrototype*> ownedRecords_;
};

} // namespace resmgr
