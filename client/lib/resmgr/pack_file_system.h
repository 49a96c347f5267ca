#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "resmgr/file_system.h"
#include "resmgr/file_systems_manager.h"
#include "resmgr/pack_file_accessors_manager.h"
#include "resmgr/pack_file_system_index.h"
#include "resmgr/pack_info_manager.h"

namespace pfs {

// The read-only file system of one pack: its index says where each file's
// stored bytes lie in which volume and how they are coded; a read decodes
// them. Every writing operation answers false. Any thread may read; only
// eraseFileOrDirectory changes the index and must not overlap with reads.
class PackFileSystem final : public IFileSystem {
public:
    // Takes the loaded index; the volumes are looked for in `packagesPath`
    // below its root path. A volume that cannot be opened is fatal.
    PackFileSystem(std::unique_ptr<IPackFileSystemIndex> index, const PackFileSystemOptions& options,
                   WinSync::Clock& clock = WinSync::Clock::system());
    ~PackFileSystem() override;

    FileType getFileType(std::string_view path, FileInfo* info = nullptr) override;
    // Reports the stored CRC-32 of a file whether or not the record asks.
    FileType getFileTypeEx(std::string_view path, FileInfoEx* info = nullptr) override;
    bool setFileReadOnly(std::string_view, bool) override { return false; }
    std::vector<std::string> readDirectory(std::string_view path) override;
    BinaryPtr readDirectoryEntry(std::string_view, uint64_t) override { return nullptr; }
    BinaryPtr readFile(std::string_view path) override;
    bool makeDirectory(std::string_view) override { return false; }
    bool writeFile(std::string_view, BinaryPtr, bool) override { return false; }
    bool writeStream(std::string_view, IFileStreamerPtr) override { return false; }
    bool moveFileOrDirectory(std::string_view, std::string_view) override { return false; }
    bool copyFile(std::string_view, std::string_view) override { return false; }
    // Makes the index forget a file; the volume is not touched.
    bool eraseFileOrDirectory(std::string_view path) override;
    // A temporary copy of the content, whatever the mode; the caller closes it.
    std::FILE* posixFileOpen(std::string_view path, const char* mode) override;
    IFileStreamerPtr streamFile(std::string_view path) override;
    std::string resolveToAbsolutePath(std::string_view) override { return std::string(); }
    void applyFlag(bool) override {}
    void reportModifications(ResourceModificationListeners*) override {}
    bool isReadOnly() const override { return true; }
    std::vector<std::string> mountedPaths() const override { return {mountPath}; }

    details::PackFileAccessorsManager& accessors() { return accessors_; }

private:
    std::unique_ptr<IPackFileSystemIndex> index_;
    std::string packagesPath_;
    PackInfoManager packInfo_;
    details::PackFileAccessorsManager accessors_;
};

// Loads the index at `path` (a directory of ".idx" files or one file; a
// fresh index when none is given) and builds the pack's file system.
// `status`: 0 built, 1 the index is of another version, 2 it could not be
// loaded; the last two give null.
IFileSystemPtr createPackFileSystem(const std::string& path, int32_t& status, const PackFileSystemOptions& options,
                                    std::unique_ptr<IPackFileSystemIndex> index = nullptr);

} // namespace pfs
