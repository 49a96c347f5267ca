#pragma once

// The records of "content/assets.bin" (see assets_bin_format.txt) and their
// field declarations for the unpack pass.

#include <cstddef>
#include <cstdint>

#include "resmgr/hopscotch_table.h"
#include "resmgr/paths_storage.h"
#include "resmgr/prototype_layout.h"
#include "resmgr/prototype_packing.h"
#include "resmgr/prototype_type_registry.h"

namespace resmgr {

struct DatabaseFileHeader {
    static constexpr uint32_t kMagic = 0x4F564442; // "BDVO"
    static constexpr uint32_t kVersion = 0x01010000;
    static constexpr uint16_t kPointerWidth = 64;

    uint32_t magic = kMagic;
    uint32_t version = kVersion;
    // MurmurHash3 of every byte after the header.
    uint32_t checksum = 0;
    uint16_t pointerWidth = kPointerWidth;
    uint16_t endianness = 0;
};
static_assert(sizeof(DatabaseFileHeader) == 16);

// The string pool: string id to the offset of its zero-terminated text.
struct StringStoragePrototype {
    red::data::HashMapPrototype<uint32_t> offsetsMap;
    uint32_t size = 0;
    uint32_t padding = 0;
    char* data = nullptr;
};
static_assert(sizeof(StringStoragePrototype) == 40);

// The root record, right after the header.
struct PrototypesDatabasePrototype {
    StringStoragePrototype strings;
    red::data::HashMapPrototype<uint64_t> resourceToPrototypeMap;
    PathsStoragePrototype pathsStorage;
    uint32_t databasesCount = 0;
    uint32_t padding = 0;
    PrototypesGenericArray* databases = nullptr;
};
static_assert(sizeof(PrototypesDatabasePrototype) == 96);

} // namespace resmgr

template <typename Key>
struct resmgr::packing::Schema<red::data::HashMapPrototype<Key>> {
    using M = red::data::HashMapPrototype<Key>;
    static constexpr std::string_view name = "HashMapPrototype";
    static constexpr auto fields = std::make_tuple(
        Array<Opaque<HopscotchBucket<Key>, "Bucket">, uint32_t>{offsetof(M, capacity), offsetof(M, buckets), "buckets"},
        Array<uint32_t, uint32_t>{offsetof(M, capacity), offsetof(M, values), "values"});
};

template <>
struct resmgr::packing::Schema<resmgr::StringStoragePrototype> {
    using S = resmgr::StringStoragePrototype;
    static constexpr std::string_view name = "StringStoragePrototype";
    static constexpr auto fields =
        std::make_tuple(Nested<red::data::HashMapPrototype<uint32_t>>{offsetof(S, offsetsMap), "offsetsMap"},
                        Array<char, uint32_t>{offsetof(S, size), offsetof(S, data), "data"});
};

template <>
struct resmgr::packing::Schema<resmgr::SimpleStringPrototype> {
    using S = resmgr::SimpleStringPrototype;
    static constexpr std::string_view name = "SimpleStringPrototype";
    static constexpr auto fields = std::make_tuple(Array<char, uint32_t>{offsetof(S, size), offsetof(S, data), "data"});
};

template <>
struct resmgr::packing::Schema<resmgr::PathInfoPrototype> {
    using P = resmgr::PathInfoPrototype;
    static constexpr std::string_view name = "PathInfoPrototype";
    static constexpr auto fields = std::make_tuple(Value<ResourceIdBytes>{offsetof(P, selfId), "selfId"},
                                                   Value<ResourceIdBytes>{offsetof(P, parentId), "parentId"},
                                                   Nested<resmgr::SimpleStringPrototype>{offsetof(P, name), "name"});
};

template <>
struct resmgr::packing::Schema<resmgr::PathsStoragePrototype> {
    using P = resmgr::PathsStoragePrototype;
    static constexpr std::string_view name = "PathsStoragePrototype";
    static constexpr auto fields =
        std::make_tuple(Array<resmgr::PathInfoPrototype, uint32_t>{offsetof(P, count), offsetof(P, data), "data"});
};

template <>
struct resmgr::packing::Schema<resmgr::PrototypesGenericArray> {
    using G = resmgr::PrototypesGenericArray;
    static constexpr std::string_view name = "PrototypesGenericArray";
    static constexpr auto fields = std::make_tuple(Value<uint32_t>{offsetof(G, prototypeMagic), "prototypeMagic"},
                                                   Value<uint32_t>{offsetof(G, prototypeChecksum), "prototypeChecksum"},
                                                   Array<char, uint32_t>{offsetof(G, size), offsetof(G, data), "data"});
};

template <>
struct resmgr::packing::Schema<resmgr::PrototypesDatabasePrototype> {
    using R = resmgr::PrototypesDatabasePrototype;
    static constexpr std::string_view name = "PrototypesDatabasePrototype";
    static constexpr auto fields = std::make_tuple(
        Nested<resmgr::StringStoragePrototype>{offsetof(R, strings), "strings"},
        Nested<red::data::HashMapPrototype<uint64_t>>{offsetof(R, resourceToPrototypeMap), "resourceToPrototypeMap"},
        Nested<resmgr::PathsStoragePrototype>{offsetof(R, pathsStorage), "pathsStorage"},
        Array<resmgr::PrototypesGenericArray, uint32_t>{offsetof(R, databasesCount), offsetof(R, databases),
                                                        "databases"});
};
