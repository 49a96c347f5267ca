#pragma once

// Writes "content/assets.bin" for the tests, from the header fields to the
// last relative pointer, placing every array on a 16-byte boundary. Per-type
// blocks come from the type's pack operation over a dynamic array the test
// fills.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "resmgr/hopscotch_table.h"
#include "resmgr/murmur3_hasher.h"
#include "resmgr/prototype_dynamic_array.h"
#include "resmgr/prototype_info.h"
#include "resmgr/prototype_type_registry.h"
#include "resmgr/resource_id.h"

namespace AssetsTest {

class AssetsBinWriter {
public:
    struct TypeBlock {
        uint32_t magic = 0;
        uint32_t checksum = 0;
        std::string data; // empty: a null array
        // Written as the size field; by default the data's size.
        int64_t sizeField = -1;
    };

    // One entry per registered type, in index order, from the registry;
    // `arrays` holds the records of the types that have some.
    static std::vector<TypeBlock> typeBlocks(const resmgr::PrototypeTypeRegistry& registry,
                                             const std::map<uint32_t, const resmgr::PrototypeDynamicArray*>& arrays)
    {
        std::vector<TypeBlock> blocks;
        for (const uint32_t index : registry.indices()) {
            const resmgr::PrototypeTypeInfo& type = *registry.at(index);
            TypeBlock block{type.nameHash, type.layoutHash, {}};
            if (const auto it = arrays.find(index); it != arrays.end()) {
                resmgr::PrototypesGenericArray packed;
                EXPECT_TRUE(type.dumpDynamicArray(*it->second, packed));
                block.data.assign(reinterpret_cast<const char*>(packed.data), packed.size);
                std::free(packed.data);
            }
            blocks.push_back(std::move(block));
        }
        return blocks;
    }

    std::vector<TypeBlock> types;
    std::map<ResourceID, resmgr::PrototypeInfo> resources;
    std::map<StringID, std::string> strings;
    // Path records: id, parent id, name.
    struct Path {
        ResourceID self;
        ResourceID parent;
        std::string name;
    };
    std::vector<Path> paths;
    uint16_t pointerWidth = 64;

    // Registers a path and its ancestors as the path storage would.
    void addPath(const std::string& path)
    {
        std::string work = path;
        ResourceID current = ResourceIds::cityHash64(work);
        while (current != 0) {
            const size_t slash = work.rfind('/');
            if (slash == std::string::npos) {
                paths.push_back({current, 0, work});
                return;
            }
            const std::string name = work.substr(slash + 1);
            work.resize(slash);
            const ResourceID parent = ResourceIds::cityHash64(work);
            paths.push_back({current, parent, name});
            current = parent;
        }
    }

    std::string write() const
    {
        std::string out(16 + 96, '\0');
        constexpr size_t kRoot = 16;
        auto align = [&] { out.resize((out.size() + 15) / 16 * 16, '\0'); };
        auto append = [&](const void* bytes, size_t size) {
            align();
            const size_t at = out.size();
            out.append(static_cast<const char*>(bytes), size);
            return at;
        };
        auto put = [&](size_t at, auto value) { std::memcpy(&out[at], &value, sizeof value); };
        auto pointer = [&](size_t field, size_t holder, size_t target) {
            put(field, int64_t(target) - int64_t(holder));
        };

        // Strings: the texts back to back, each zero-terminated, and the map.
        std::string texts;
        resmgr::HopscotchTable<uint32_t> stringMap;
        for (const auto& [id, text] : strings) {
            stringMap.set(id, uint32_t(texts.size()));
            texts += text;
            texts += '\0';
        }
        writeMap(out, stringMap, kRoot + 0, append, put, pointer);
        put(kRoot + 24, uint32_t(texts.size()));
        if (!texts.empty())
            pointer(kRoot + 32, kRoot, append(texts.data(), texts.size()));

        resmgr::HopscotchTable<uint64_t> resourceMap;
        for (const auto& [id, info] : resources)
            resourceMap.set(id, info.value);
        writeMap(out, resourceMap, kRoot + 40, append, put, pointer);

        put(kRoot + 64, uint32_t(paths.size()));
        if (!paths.empty()) {
            const size_t records = append(std::string(32 * paths.size(), '\0').data(), 32 * paths.size());
            pointer(kRoot + 72, kRoot + 64, records);
            for (size_t i = 0; i < paths.size(); ++i) {
                const size_t record = records + 32 * i;
                put(record, paths[i].self);
                put(record + 8, paths[i].parent);
                put(record + 16, uint32_t(paths[i].name.size() + 1));
                pointer(record + 24, record + 16, append(paths[i].name.c_str(), paths[i].name.size() + 1));
            }
        }

        put(kRoot + 80, uint32_t(types.size()));
        if (!types.empty()) {
            const size_t entries = append(std::string(24 * types.size(), '\0').data(), 24 * types.size());
            pointer(kRoot + 88, kRoot, entries);
            for (size_t i = 0; i < types.size(); ++i) {
                const size_t entry = entries + 24 * i;
                put(entry, types[i].magic);
                put(entry + 4, types[i].checksum);
                put(entry + 8, uint32_t(types[i].sizeField >= 0 ? types[i].sizeField : int64_t(types[i].data.size())));
                if (!types[i].data.empty())
                    pointer(entry + 16, entry, append(types[i].data.data(), types[i].data.size()));
            }
        }

        put(0, uint32_t(0x4F564442));
        put(4, uint32_t(0x01010000));
        put(8, Murmur3Hasher::hashBytes(out.data() + 16, out.size() - 16));
        put(12, pointerWidth);
        put(14, uint16_t(0));
        return out;
    }

    // Recomputes the checksum after a test changed the bytes.
    static void reseal(std::string& file)
    {
        const uint32_t checksum = Murmur3Hasher::hashBytes(file.data() + 16, file.size() - 16);
        std::memcpy(&file[8], &checksum, 4);
    }

private:
    template <typename Key, typename Append, typename Put, typename Pointer>
    static void writeMap(std::string&, const resmgr::HopscotchTable<Key>& map, size_t record, Append& append, Put& put,
                         Pointer& pointer)
    {
        const uint32_t capacity = uint32_t(std::max(map.capacity(), 0));
        put(record, capacity);
        if (capacity == 0)
            return;
        std::vector<uint32_t> values(capacity);
        for (uint32_t i = 0; i < capacity; ++i)
            values[i] = map.valueAt(int32_t(i));
        pointer(record + 8, record, append(map.buckets(), sizeof(resmgr::HopscotchBucket<Key>) * capacity));
        pointer(record + 16, record, append(values.data(), 4 * capacity));
    }
};

} // namespace AssetsTest
