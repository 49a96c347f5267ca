#pragma once

// The records of a pack index file (".idx"); the byte layout is described
// in pack_index_format.txt. The records are byte-aligned: a loaded file is
// used where it lies, and its arrays follow texts of any length.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "resmgr/binary_block.h"
#include "resmgr/prototype_packing.h"
#include "resmgr/resource_id.h"

namespace red::types {

// A counted text: `size` bytes including the terminating NUL at `text`.
struct [[gnu::packed]] String {
    uint32_t size = 0;
    uint32_t padding = 0;
    const char* text = nullptr;

    // Points at a new heap copy (std::malloc) of the text with its NUL; the
    // record's owner frees it.
    String& operator=(std::string_view value);

    // The `size` - 1 bytes of the text; empty without text or when its first
    // byte is NUL.
    std::string_view view() const
    {
        if (size == 0 || text == nullptr || text[0] == '\0')
            return {};
        return {text, size - 1};
    }
};
static_assert(sizeof(String) == 16 && alignof(String) == 1);

} // namespace red::types

namespace pfs {

// One packed file or directory.
struct [[gnu::packed]] ResourcePrototype {
    red::types::String name;
    ResourceID ID = 0;
    ResourceID parentID = 0;
};
static_assert(sizeof(ResourcePrototype) == 32);

// Where a packed file's bytes are and how they are coded.
struct [[gnu::packed]] FileInfoPrototype {
    ResourceID resourceID = 0;
    ResourceID volumeID = 0;
    uint64_t offset = 0;
    uint64_t compressionInfo = 0;
    uint32_t size = 0;
    uint32_t crc32 = 0;
    uint32_t unpackedSize = 0;
    uint32_t padding = 0;
};
static_assert(sizeof(FileInfoPrototype) == 48);

struct [[gnu::packed]] VolumePrototype {
    red::types::String name;
    ResourceID ID = 0;
};
static_assert(sizeof(VolumePrototype) == 24);

// The root record, at file offset 16.
struct [[gnu::packed]] IndexPrototype {
    uint32_t resourcesNumber = 0;
    uint32_t fileInfosNumber = 0;
    uint32_t volumesNumber = 0;
    uint32_t padding = 0;
    ResourcePrototype* resources = nullptr;
    FileInfoPrototype* fileInfos = nullptr;
    VolumePrototype* volumes = nullptr;
};
static_assert(sizeof(IndexPrototype) == 40);

enum class IndexLoadResult : int32_t {
    OpenFailed = 0,
    Corrupted = 1,
    Loaded = 2,
    WrongVersion = 3,
};

namespace format {

inline constexpr size_t kHeaderSize = 16;
inline constexpr char kMagic[4] = {'I', 'S', 'F', 'P'};
inline constexpr uint32_t kVersion = 0x02000000;
inline constexpr uint16_t kPointerWidth = 64;

// Checks the header of the bytes of one index file and unpacks its records
// in place; on Loaded `root` points into the block. `path` names the file in
// the messages (category "Other", ERROR).
IndexLoadResult readIndex(BinaryBlock& block, std::string_view path, IndexPrototype*& root);

// Packs the root and its arrays into one index file's bytes; empty (logged
// with `path`) when the records cannot be packed.
std::string packIndex(const IndexPrototype& root, std::string_view path);

} // namespace format
} // namespace pfs

namespace resmgr::packing {

template <>
struct Schema<red::types::String> {
    static constexpr std::string_view name = "red::types::String";
    static constexpr auto fields = std::make_tuple(
        Value<uint32_t>{offsetof(red::types::String, size), "size"},
        Array<char, uint32_t>{offsetof(red::types::String, size), offsetof(red::types::String, text), "text"});
};

template <>
struct Schema<pfs::ResourcePrototype> {
    static constexpr std::string_view name = "pfs::ResourcePrototype";
    static constexpr auto fields =
        std::make_tuple(Nested<red::types::String>{offsetof(pfs::ResourcePrototype, name), "name"},
                        Value<ResourceID>{offsetof(pfs::ResourcePrototype, ID), "ID"},
                        Value<ResourceID>{offsetof(pfs::ResourcePrototype, parentID), "parentID"});
};

template <>
struct Schema<pfs::FileInfoPrototype> {
    static constexpr std::string_view name = "pfs::FileInfoPrototype";
    static constexpr auto fields =
        std::make_tuple(Value<ResourceID>{offsetof(pfs::FileInfoPrototype, resourceID), "resourceID"},
                        Value<ResourceID>{offsetof(pfs::FileInfoPrototype, volumeID), "volumeID"},
                        Value<uint64_t>{offsetof(pfs::FileInfoPrototype, offset), "offset"},
                        Value<uint64_t>{offsetof(pfs::FileInfoPrototype, compressionInfo), "compressionInfo"},
                        Value<uint32_t>{offsetof(pfs::FileInfoPrototype, size), "size"},
                        Value<uint32_t>{offsetof(pfs::FileInfoPrototype, crc32), "crc32"},
                        Value<uint32_t>{offsetof(pfs::FileInfoPrototype, unpackedSize), "unpackedSize"});
};

template <>
struct Schema<pfs::VolumePrototype> {
    static constexpr std::string_view name = "pfs::VolumePrototype";
    static constexpr auto fields =
        std::make_tuple(Nested<red::types::String>{offsetof(pfs::VolumePrototype, name), "name"},
                        Value<ResourceID>{offsetof(pfs::VolumePrototype, ID), "ID"});
};

template <>
struct Schema<pfs::IndexPrototype> {
    static constexpr std::string_view name = "pfs::IndexPrototype";
    static constexpr auto fields =
        std::make_tuple(Value<uint32_t>{offsetof(pfs::IndexPrototype, resourcesNumber), "resourcesNumber"},
                        Array<pfs::ResourcePrototype, uint32_t>{offsetof(pfs::IndexPrototype, resourcesNumber),
                                                                offsetof(pfs::IndexPrototype, resources), "resources"},
                        Value<uint32_t>{offsetof(pfs::IndexPrototype, fileInfosNumber), "fileInfosNumber"},
                        Array<pfs::FileInfoPrototype, uint32_t>{offsetof(pfs::IndexPrototype, fileInfosNumber),
                                                                offsetof(pfs::IndexPrototype, fileInfos), "fileInfos"},
                        Value<uint32_t>{offsetof(pfs::IndexPrototype, volumesNumber), "volumesNumber"},
                        Array<pfs::VolumePrototype, uint32_t>{offsetof(pfs::IndexPrototype, volumesNumber),
                                                              offsetof(pfs::IndexPrototype, volumes), "volumes"});
};

} // namespace resmgr::packing
