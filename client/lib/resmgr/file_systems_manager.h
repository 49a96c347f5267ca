#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "resmgr/data_section.h"
#include "resmgr/file_system.h"

namespace pfs {

// How a pack location is opened: the folder of its volumes relative to the
// index, and two values the pack file system keeps but does not use.
struct PackFileSystemOptions {
    std::string packagesPath;
    uint64_t reservedValue = 0;
    bool reservedFlag = false;
};

} // namespace pfs

// Decides which file systems make up the resource tree and in which order
// they are asked: directories ("WIN"), packs ("PFS") and nested groups, read
// from the "Paths" section of paths.xml or given one by one. Keeps the
// absolute paths they serve, the extension links that route writes, the
// tags, and the default file system that receives new directories. Its
// MultiFileSystem presents the whole list as one file system.
//
// Not locked: it is filled during start-up; mounting or unmounting later must
// not overlap with lookups on other threads.
class FileSystemsManager : public SafeReferenceCountBase<StandardDeleter> {
public:
    class MultiFileSystem;

    static constexpr size_t kMaxFileSystems = 32;

    // Opens a pack location; `status` 0 created, 1 the index is of another
    // version, 2 any other failure. The pack file system installs one.
    using PackFileSystemFactory = IFileSystemPtr (*)(const std::string& absolutePath, int32_t& status,
                                                     const pfs::PackFileSystemOptions& options);
    // Answers the factory it replaces.
    static PackFileSystemFactory setPackFileSystemFactory(PackFileSystemFactory factory);

    // `nativeFileSystem` serves absolute paths and makes directories; nested
    // groups share it.
    explicit FileSystemsManager(IFileSystemPtr nativeFileSystem);
    ~FileSystemsManager() override;
    FileSystemsManager(const FileSystemsManager&) = delete;
    FileSystemsManager& operator=(const FileSystemsManager&) = delete;

    // Mounts the entries of the child "Paths" of paths.xml's root; relative
    // entries are taken against `directory` (the file's own). False when the
    // section is missing or an entry failed; every entry is tried.
    bool loadConfig(const DataSectionPtr& root, const std::string& directory);
    // Unmounts everything, then mounts the entries of `section` for `realm`.
    bool loadConfigInternal(const DataSectionPtr& section, const std::string& baseDirectory, const std::string& realm);

    // A writable directory (taken against the working directory), or -1.
    int32_t addFilesystem(std::string_view path, const DataSectionPtr& section = nullptr);
    // A pack location, or -1.
    int32_t addPackFilesystem(std::string_view path, const DataSectionPtr& section = nullptr);
    void removeFilesystem(int32_t id);

    // The absolute path of the first file system that has something at the
    // path and can name it; the path is replaced and the type answered.
    // NotFound leaves the path as it was.
    FileType resolveToAbsolutePath(std::string& path);
    // Appends every file system's copy of the file, in lookup order.
    void readFileFromAll(std::string_view path, std::vector<BinaryPtr>& blocks);
    // A configured path made absolute against the working directory followed
    // by `subdirectory`, or against the downloadable-content directory.
    std::string resolvePackagePath(std::string_view path, std::string_view subdirectory);

    // Once per process: copies, moves and erases over several file systems may
    // not do what the caller expects.
    static void showMessageOnAmbiguousOperation();

    SmartPointer<MultiFileSystem> createMultiFileSystem();

    // The absolute form of a configured path: an absolute one as it is with
    // '/' separators, a relative one joined to `base` (the working directory
    // when empty) with ".." resolved; trailing separators removed.
    static std::string resolvePath(std::string_view path, std::string_view base);
    // Safe mode: the key must be the last five hexadecimal digits (lower case)
    // of the MD5 of the salt followed by the path.
    static bool checkPathKey(std::string_view path, std::string_view key);

    bool unsignedFilesystemsAllowed() const { return unsignedFilesystemsAllowed_; }
    void setUnsignedFilesystemsAllowed(bool allowed) { unsignedFilesystemsAllowed_ = allowed; }
    const std::vector<std::string>& mountedPaths() const { return mountedPaths_; }
    const std::map<std::string, int32_t>& links() const { return links_; }
    const std::map<std::string, int32_t>& tags() const { return tags_; }
    int32_t defaultFileSystemId() const { return defaultFileSystemId_; }
    void setDefaultFileSystemId(int32_t id) { defaultFileSystemId_ = id; }
    const std::string& dlcPath() const { return dlcPath_; }
    const IFileSystemPtr& nativeFileSystem() const { return nativeFileSystem_; }

    // The table in lookup order.
    size_t fileSystemCount() const { return count_; }
    IFileSystem* fileSystemAt(size_t position) const { return order_[position].get(); }
    uint16_t idAt(size_t position) const { return orderIds_[position]; }
    // The file system of an id, or null.
    IFileSystemPtr fileSystemById(int32_t id) const;

private:
    int32_t addFilesystemInternal(std::string_view path, const std::string& type, bool& tolerated,
                                  const DataSectionPtr& entry, const std::string& baseDirectory,
                                  const std::string& links, const std::string& tag, bool realmGiven, bool create,
                                  bool readOnly);
    IFileSystemPtr createFileSystem(const std::string& absolutePath, const std::string& type, bool& tolerated,
                                    const DataSectionPtr& entry, bool readOnly, bool realmBound);
    int32_t registerFileSystem(const IFileSystemPtr& fileSystem, const std::string& links, const std::string& tag,
                               bool realmGiven);
    int32_t mountGroup(const DataSectionPtr& entry, const std::string& baseDirectory, const std::string& realm,
                       const std::string& links, const std::string& tag, bool realmGiven, bool& loaded);
    void unmountAll();
    void addMountedPaths(const IFileSystem& fileSystem);

    IFileSystemPtr nativeFileSystem_;
    bool unsignedFilesystemsAllowed_ = true;
    std::vector<std::string> mountedPaths_;

    // Dense in lookup order; positionOfId_ maps an id (1..32) to its place.
    std::array<IFileSystemPtr, kMaxFileSystems> order_;
    std::array<uint16_t, kMaxFileSystems> orderIds_{};
    std::array<int8_t, kMaxFileSystems + 1> positionOfId_{};
    size_t count_ = 0;
    // The next id given out is the last element.
    std::vector<uint16_t> freeIds_;

    std::map<std::string, int32_t> links_;
    std::map<std::string, int32_t> tags_;
    int32_t defaultFileSystemId_ = -1;
    std::string dlcPath_;
};

using FileSystemsManagerPtr = SmartPointer<FileSystemsManager>;
