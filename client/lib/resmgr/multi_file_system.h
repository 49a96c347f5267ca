#pragma once

#include "resmgr/file_systems_manager.h"

// The file systems of one manager seen as one: reads go to the first member
// that has the path; writes go to the member linked to the file's extension,
// else to the member that has the file, else to the first member that takes
// a new one; directories are made in the default member. The manager's
// table is read at every call, so mounting takes effect at once.
//
// Changes never reach outside the tree through ".." components: a relative
// path that climbs above the members' roots is refused.
class FileSystemsManager::MultiFileSystem : public IFileSystem {
public:
    explicit MultiFileSystem(FileSystemsManagerPtr manager);

    const FileSystemsManagerPtr& manager() const { return manager_; }

    FileType getFileType(std::string_view path, FileInfo* info = nullptr) override;
    FileType getFileTypeEx(std::string_view path, FileInfoEx* info = nullptr) override;
    bool setFileReadOnly(std::string_view path, bool readOnly) override;
    // The sorted union of the members' listings, each name once.
    std::vector<std::string> readDirectory(std::string_view path) override;
    // Each member counts the index against its own listing.
    BinaryPtr readDirectoryEntry(std::string_view path, uint64_t index) override;
    BinaryPtr readFile(std::string_view path) override;
    bool makeDirectory(std::string_view path) override;
    bool writeFile(std::string_view path, BinaryPtr data, bool binary) override;
    bool writeStream(std::string_view, IFileStreamerPtr) override { return false; }
    bool moveFileOrDirectory(std::string_view oldPath, std::string_view newPath) override;
    bool copyFile(std::string_view source, std::string_view destination) override;
    bool eraseFileOrDirectory(std::string_view path) override;
    std::FILE* posixFileOpen(std::string_view path, const char* mode) override;
    IFileStreamerPtr streamFile(std::string_view path) override;
    std::string resolveToAbsolutePath(std::string_view path) override;
    void applyFlag(bool flag) override;
    void reportModifications(ResourceModificationListeners* listeners) override;
    bool isReadOnly() const override { return false; }
    std::vector<std::string> mountedPaths() const override { return manager_->mountedPaths(); }

private:
    // The member the path's extension is linked to, or null.
    IFileSystem* linkedMember(std::string_view path) const;
    // The default member, or null.
    IFileSystemPtr defaultMember() const;
    // Logs and answers true when a change would leave the tree.
    static bool refusesChange(std::string_view path);

    FileSystemsManagerPtr manager_;
};

using MultiFileSystemPtr = SmartPointer<FileSystemsManager::MultiFileSystem>;
