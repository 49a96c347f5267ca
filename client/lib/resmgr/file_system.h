#pragma once

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"
#include "resmgr/binary_block.h"
#include "resmgr/file_streamer.h"

class ResourceModificationListener;
using ResourceModificationListeners = std::set<ResourceModificationListener*>;

// What lies at a path. Callers compare with exactly these values.
enum class FileType : int32_t {
    NotFound = 0,
    Directory = 1,
    File = 2,
};

struct FileInfo {
    uint64_t size = 0;
    // Seconds since 1970-01-01 00:00 UTC; 0 where a file system has no times.
    uint64_t created = 0;
    uint64_t modified = 0;
    uint64_t accessed = 0;
};

struct FileInfoEx : FileInfo {
    static constexpr uint32_t kWantCrc32 = 1;

    // Set by the caller: kWantCrc32 asks for the checksum.
    uint32_t flags = 0;
    // zlib's CRC-32 (starting value 0) of the whole content.
    uint32_t crc32 = 0;
};

// A tree of files: one native directory, a group of mounted file systems
// seen as one, or the files of a pack. Paths are UTF-8 with '/' or '\'
// separators; absolute paths begin with '/' or '\' or have ':' second, and
// each file system interprets relative ones its own way. Failures show only
// in results (NotFound, null, false, empty); nothing throws.
class IFileSystem : public SafeReferenceCountBase<StandardDeleter> {
public:
    static bool isAbsolutePath(std::string_view path)
    {
        return (!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() > 1 && path[1] == ':');
    }

    // Set by the file-systems manager when it mounts this file system.
    bool realmBound = false;
    std::string mountPath;

    // Fills the record, when given, if something was found.
    virtual FileType getFileType(std::string_view path, FileInfo* info = nullptr) = 0;
    // As getFileType; also the checksum of a file when the record asks for it.
    virtual FileType getFileTypeEx(std::string_view path, FileInfoEx* info = nullptr) = 0;
    virtual bool setFileReadOnly(std::string_view path, bool readOnly) = 0;
    // Entry names (not paths), without "." and ".."; empty when the directory
    // does not exist.
    virtual std::vector<std::string> readDirectory(std::string_view path) = 0;
    // The content of the index-th entry of readDirectory(path).
    virtual BinaryPtr readDirectoryEntry(std::string_view path, uint64_t index) = 0;
    // The whole content; null when missing or unreadable.
    virtual BinaryPtr readFile(std::string_view path) = 0;
    // One directory, not its parents.
    virtual bool makeDirectory(std::string_view path) = 0;
    // Reserved; every file system answers false.
    virtual bool reservedOperationA() { return false; }
    // Creates or replaces a file; `binary` false writes in text mode.
    virtual bool writeFile(std::string_view path, BinaryPtr data, bool binary) = 0;
    // Creates or replaces a file with everything the streamer still has.
    virtual bool writeStream(std::string_view path, IFileStreamerPtr streamer) = 0;
    virtual bool moveFileOrDirectory(std::string_view oldPath, std::string_view newPath) = 0;
    virtual bool copyFile(std::string_view source, std::string_view destination) = 0;
    // A file, or a directory with everything below it.
    virtual bool eraseFileOrDirectory(std::string_view path) = 0;
    // The caller closes the handle.
    virtual std::FILE* posixFileOpen(std::string_view path, const char* mode) = 0;
    virtual IFileStreamerPtr streamFile(std::string_view path) = 0;
    // Where on disk the path would be found; empty when nowhere.
    virtual std::string resolveToAbsolutePath(std::string_view path) = 0;
    // A setting broadcast to every file system.
    virtual void applyFlag(bool flag) = 0;
    // Lets the file system report changed resources to the listeners.
    virtual void reportModifications(ResourceModificationListeners* listeners) = 0;
    // True when every change is refused.
    virtual bool isReadOnly() const = 0;
    virtual std::vector<std::string> mountedPaths() const = 0;
    // Reserved; every file system answers false.
    virtual bool reservedOperationB() { return false; }
};

using IFileSystemPtr = SmartPointer<IFileSystem>;
