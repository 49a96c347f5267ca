#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "resmgr/file_system.h"
#include "resmgr/pack_index_format.h"
#include "resmgr/resource_id.h"

namespace pfs {

// Where a packed file's stored bytes are and how they are coded.
struct FileRecord {
    uint64_t offset = 0;
    uint64_t size = 0;         // a 32-bit value
    uint64_t unpackedSize = 0; // a 32-bit value
    ResourceID volumeID = 0;
    uint64_t compressionInfo = 0;
    uint32_t crc32 = 0;
};

// The parts of a file's record that change when its content does.
struct FileData {
    uint32_t crc32 = 0;
    uint32_t unpackedSize = 0;
    uint64_t compressionInfo = 0;
    uint32_t size = 0;
};

struct VolumeInfo {
    std::string name;
    uint64_t id = 0;
};

// What a pack location holds: for a resource path, whether it is a packed
// file or a directory, where a file's bytes lie, the names a directory
// holds, and the volumes. Paths are normalised and matched byte for byte
// (no case folding); the empty path and "." name the top directory.
class IPackFileSystemIndex {
public:
    virtual ~IPackFileSystemIndex() = default;

    // A directory of ".idx" files (read in name order) or one file.
    virtual IndexLoadResult load(std::u16string_view path) = 0;
    // Reads and checks one file and keeps it; the lookup tables are built by
    // load.
    virtual IndexLoadResult loadFromFile(std::u16string_view path) = 0;
    // The name (the file name without extension) and root path (its
    // directory) from the path of an index file.
    virtual void setIndexPath(std::u16string_view path) = 0;
    virtual std::u16string_view getRootPath() const = 0;
    virtual std::string_view getName() const = 0;
    virtual void setName(std::string_view name) = 0;
    // Writes the index as root path / (name + suffix).
    virtual bool save(const std::string& suffix) = 0;

    virtual bool getFileRecord(std::string_view path, FileRecord& record) const = 0;
    virtual bool addRecord(std::string_view path, const FileRecord& record) = 0;
    virtual bool removeRecord(std::string_view path) = 0;
    virtual bool setFileData(std::string_view path, const FileData& data) = 0;
    virtual bool getFileData(std::string_view path, FileData& data) const = 0;
    virtual bool getFileInfo(std::string_view path, FileInfo& info) const = 0;
    virtual bool getFileInfoEx(std::string_view path, FileInfoEx& info) const = 0;
    virtual FileType getFileType(std::string_view path) const = 0;
    // Appends the names of the directory's entries; true in every case.
    virtual bool listDirectory(std::string_view path, std::vector<std::string>& names) const = 0;
    virtual bool addVolume(uint64_t id, std::string_view name) = 0;
    virtual std::vector<VolumeInfo> getVolumes() const = 0;
};

} // namespace pfs
