#pragma once

#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "resmgr/pack_file_system_index.h"

namespace pfs {

// The pack index over one or more loaded ".idx" files. Records of loaded
// files are used where they lie in the files' blocks; records added here
// are kept by the index. Every record address stays valid while the index
// lives. Not locked: lookups may run on several threads while nothing
// modifies the index.
class PackFileSystemIndexImpl : public IPackFileSystemIndex {
public:
    PackFileSystemIndexImpl();
    ~PackFileSystemIndexImpl() override;
    PackFileSystemIndexImpl(const PackFileSystemIndexImpl&) = delete;
    PackFileSystemIndexImpl& operator=(const PackFileSystemIndexImpl&) = delete;

    IndexLoadResult load(std::u16string_view path) override;
    IndexLoadResult loadFromFile(std::u16string_view path) override;
    void setIndexPath(std::u16string_view path) override;
    std::u16string_view getRootPath() const override { return rootPath_; }
    std::string_view getName() const override { return name_; }
    void setName(std::string_view name) override { name_ = name; }
    bool save(const std::string& suffix) override;

    bool getFileRecord(std::string_view path, FileRecord& record) const override;
    bool addRecord(std::string_view path, const FileRecord& record) override;
    bool removeRecord(std::string_view path) override;
    bool setFileData(std::string_view path, const FileData& data) override;
    bool getFileData(std::string_view path, FileData& data) const override;
    bool getFileInfo(std::string_view path, FileInfo& info) const override;
    bool getFileInfoEx(std::string_view path, FileInfoEx& info) const override;
    FileType getFileType(std::string_view path) const override;
    bool listDirectory(std::string_view path, std::vector<std::string>& names) const override;
    bool addVolume(uint64_t id, std::string_view name) override;
    std::vector<VolumeInfo> getVolumes() const override;

private:
    // The ids are hash values already.
    struct IdentityHash {
        size_t operator()(ResourceID id) const { return static_cast<size_t>(id); }
    };
    template <typename Value>
    using IdMap = absl::flat_hash_map<ResourceID, Value, IdentityHash>;

    // A directory entry: the record that answers for its id, and the
    // directory its id was first listed under since the lists were rebuilt.
    struct ResourceEntry {
        ResourcePrototype* resource = nullptr;
        ResourceID firstParent = 0;
        bool listed = false;
    };

    // Rebuilds the lookup tables from every loaded root record.
    void registerRoots();
    // Empties the directory lists; every entry is unlisted again.
    void forgetChildren();
    // Appends the entry to its directory's list unless it is there.
    void addChild(ResourceEntry& entry, ResourceID parent, ResourceID id);
    FileInfoPrototype* findFile(std::string_view path) const;
    // A name whose text the index keeps and frees.
    red::types::String ownName(std::string_view text);

    IdMap<FileInfoPrototype*> files_;
    IdMap<ResourceEntry> resources_;
    IdMap<VolumePrototype*> volumes_;
    IdMap<std::vector<ResourceID>> children_;
    // The (directory, entry) pairs listed in children_ whose entry was
    // listed under another directory first. Together with the entries' first
    // directories they keep the lists free of repeats without a scan of the
    // list, and without a table of every pair: an id seldom has two.
    absl::flat_hash_set<std::pair<ResourceID, ResourceID>> otherParents_;
    std::vector<IndexPrototype*> loadedRoots_;
    std::string name_;
    std::u16string rootPath_;
    std::vector<BinaryPtr> blocks_;

    // Records made here rather than loaded.
    std::deque<FileInfoPrototype> ownFiles_;
    std::deque<ResourcePrototype> ownResources_;
    std::deque<VolumePrototype> ownVolumes_;
    std::deque<IndexPrototype> ownRoots_;
    std::vector<std::unique_ptr<ResourcePrototype[]>> ownResourceArrays_;
    std::vector<std::unique_ptr<FileInfoPrototype[]>> ownFileArrays_;
    std::vector<std::unique_ptr<VolumePrototype[]>> ownVolumeArrays_;
    std::vector<const char*> ownTexts_;
};

} // namespace pfs
