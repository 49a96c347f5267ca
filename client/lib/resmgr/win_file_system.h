#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "resmgr/file_system.h"

class WinFileSystem;
using WinFileSystemPtr = SmartPointer<WinFileSystem>;

// The file system over one native directory. Relative paths are joined
// directly to the base path (which ends in a separator); absolute paths are
// used as they are. A back-slash becomes '/' before any system call.
// Mounted over a directory, it reaches nothing outside it: a path that would
// (by "..", or an absolute path elsewhere) finds nothing and changes
// nothing. With an empty base path it serves the whole machine (the native
// file system).
class WinFileSystem : public IFileSystem {
public:
    // Which operation consults the remap hook.
    enum AccessKind : int32_t {
        kTypeQuery = 2,
        kRead = 3,
    };
    // Answers the path to use instead: empty for "nothing there", an absolute
    // path to ask the native file system, anything else to go on with.
    using PathRemapHook = std::function<std::string(std::string_view path, int32_t kind)>;

    WinFileSystem(std::string basePath, bool realmBound);

    // The factory: a file system over `basePath` that refuses every change
    // when `readOnly` is set.
    static WinFileSystemPtr create(std::string basePath, bool readOnly, bool realmBound = false);

    // The file system with an empty base path that serves absolute paths for
    // the others (the resource manager installs its own; until then one is
    // made on first use).
    static WinFileSystemPtr nativeFileSystem();
    static void setNativeFileSystem(WinFileSystemPtr fileSystem);

    const std::string& basePath() const { return basePath_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    void setPathRemapHook(PathRemapHook hook) { pathRemapHook_ = std::move(hook); }

    FileType getFileType(std::string_view path, FileInfo* info = nullptr) override;
    FileType getFileTypeEx(std::string_view path, FileInfoEx* info = nullptr) override;
    bool setFileReadOnly(std::string_view path, bool readOnly) override;
    std::vector<std::string> readDirectory(std::string_view path) override;
    BinaryPtr readDirectoryEntry(std::string_view path, uint64_t index) override;
    BinaryPtr readFile(std::string_view path) override;
    bool makeDirectory(std::string_view path) override;
    bool writeFile(std::string_view path, BinaryPtr data, bool binary) override;
    bool writeStream(std::string_view path, IFileStreamerPtr streamer) override;
    bool moveFileOrDirectory(std::string_view oldPath, std::string_view newPath) override;
    bool copyFile(std::string_view source, std::string_view destination) override;
    bool eraseFileOrDirectory(std::string_view path) override;
    std::FILE* posixFileOpen(std::string_view path, const char* mode) override;
    IFileStreamerPtr streamFile(std::string_view path) override;
    std::string resolveToAbsolutePath(std::string_view path) override;
    void applyFlag(bool) override {}
    void reportModifications(ResourceModificationListeners*) override {}
    bool isReadOnly() const override { return readOnly_; }
    std::vector<std::string> mountedPaths() const override { return {mountPath}; }

private:
    enum class Remap { Continue, NothingThere, Native };
    // Passes the path through the hook, when one is installed.
    Remap remap(std::string_view& path, std::string& storage, int32_t kind) const;
    // The base path followed directly by the path, as the system takes it.
    std::string joined(std::string_view path) const;
    // Whether a native path lies in the tree this file system serves.
    bool inTree(std::string_view nativePath) const;

    std::string basePath_;
    bool readOnly_ = false;
    PathRemapHook pathRemapHook_;
};

// What lies at a native path. Only absolute paths are examined; a path
// whose UTF-16 form needs 1,024 units or more finds nothing.
FileType queryNativeFileType(std::string_view path, FileInfo* info);

// The size of an open file, the position left where it was; -1 when the
// file cannot be sized.
int64_t ov_fileSize(std::FILE* file);
