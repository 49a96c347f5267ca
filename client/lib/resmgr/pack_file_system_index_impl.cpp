#include "resmgr/pack_file_system_index_impl.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "cstdmf/log.h"
#include "cstdmf/path_utils.h"
#include "cstdmf/string_conversion.h"

namespace pfs {
namespace {

constexpr size_t kFirstChildrenCapacity = 1024;
// How many records ahead of the one entered the tables' slots are fetched:
// on a large index each entry is a cache miss, and these overlap.
constexpr uint32_t kFetchAhead = 64;

std::string narrow(std::u16string_view path)
{
    std::string text;
    ov_wideToUtf8String(path, text);
    return text;
}

// The path as the system takes it.
std::string nativePath(std::u16string_view path)
{
    std::string text = narrow(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// "x.idx" but not ".idx" (a name whose only '.' is its first character has
// no extension); the comparison is exact.
bool isIndexFileName(std::string_view name)
{
    const size_t dot = name.rfind('.');
    return dot != std::string_view::npos && dot != 0 && name.substr(dot) == ".idx";
}

// The whole file in one block; null when it cannot be opened or read.
BinaryPtr readWholeFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return nullptr;
    BinaryPtr block;
    struct stat attributes;
    if (::fstat(fileno(file), &attributes) == 0 && S_ISREG(attributes.st_mode)) {
        block = BinaryPtr(new BinaryBlock(nullptr, static_cast<uint64_t>(attributes.st_size)));
        if (block->data() == nullptr ||
            (attributes.st_size > 0 &&
             std::fread(block->data(), static_cast<size_t>(attributes.st_size), 1, file) != 1)) {
            block = nullptr;
        }
    }
    std::fclose(file);
    return block;
}

} // namespace

PackFileSystemIndexImpl::PackFileSystemIndexImpl() = default;

PackFileSystemIndexImpl::~PackFileSystemIndexImpl()
{
    for (const char* text : ownTexts_)
        std::free(const_cast<char*>(text));
}

red::types::String PackFileSystemIndexImpl::ownName(std::string_view text)
{
    red::types::String name;
    name = text;
    if (name.text != nullptr)
        ownTexts_.push_back(name.text);
    return name;
}

// --- Loading ---

IndexLoadResult PackFileSystemIndexImpl::load(std::u16string_view path)
{
    forgetChildren();
    const std::string directory = nativePath(path);
    std::error_code error;
    IndexLoadResult result = IndexLoadResult::OpenFailed;

    if (std::filesystem::is_directory(directory, error)) {
        std::vector<std::string> names;
        std::filesystem::directory_iterator entry(directory, error);
        for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
            const std::string name = entry->path().filename().string();
            if (isIndexFileName(name))
                names.push_back(name);
        }
        if (error) {
            OV_LOG(Logging::Level::Error, "Other", "Can't list the index files of '{}': {}\n", directory,
                   error.message());
            return IndexLoadResult::OpenFailed;
        }
        // Name order, so that the index that wins a shared id does not depend on
        // the order the system lists the directory in.
        std::sort(names.begin(), names.end());
        rootPath_ = path;

        bool loadedAny = false;
        for (const std::string& name : names) {
            std::u16string file;
            ov_utf8ToWideString(directory + "/" + name, file);
            result = loadFromFile(file);
            if (result == IndexLoadResult::Loaded)
                loadedAny = true;
            if (result == IndexLoadResult::OpenFailed || result == IndexLoadResult::Corrupted)
                return result;
        }
        if (!loadedAny)
            return result;
    } else {
        setIndexPath(path);
        result = loadFromFile(path);
        if (result != IndexLoadResult::Loaded)
            return result;
    }

    uint64_t resourceCount = 0;
    for (const IndexPrototype* root : loadedRoots_)
        resourceCount += root->resourcesNumber;
    if (resourceCount == 0)
        return result;
    registerRoots();
    return IndexLoadResult::Loaded;
}

IndexLoadResult PackFileSystemIndexImpl::loadFromFile(std::u16string_view path)
{
    const std::string file = nativePath(path);
    BinaryPtr block = readWholeFile(file);
    if (!block)
        return IndexLoadResult::OpenFailed;
    IndexPrototype* root = nullptr;
    const IndexLoadResult result = format::readIndex(*block, narrow(path), root);
    if (result != IndexLoadResult::Loaded)
        return result;
    loadedRoots_.push_back(root);
    blocks_.push_back(std::move(block));
    return result;
}

void PackFileSystemIndexImpl::registerRoots()
{
    uint64_t resourceCount = 0;
    uint64_t fileCount = 0;
    uint64_t volumeCount = 0;
    for (const IndexPrototype* root : loadedRoots_) {
        resourceCount += root->resourcesNumber;
        fileCount += root->fileInfosNumber;
        volumeCount += root->volumesNumber;
    }
    // Room for everything up front: growing a table rehashes all it holds.
    // Directories are the resources that are not files.
    forgetChildren();
    children_ = IdMap<std::vector<ResourceID>>();
    children_.reserve(std::max<uint64_t>(resourceCount, fileCount) - fileCount + 1);
    resources_.reserve(resources_.size() + resourceCount);
    files_.reserve(files_.size() + fileCount);
    volumes_.reserve(volumes_.size() + volumeCount);

    for (IndexPrototype* root : loadedRoots_) {
        ResourcePrototype* const resources = root->resources;
        const uint32_t resourcesNumber = root->resourcesNumber;
        for (uint32_t i = 0; i < resourcesNumber; ++i) {
            if (i + kFetchAhead < resourcesNumber) {
                resources_.prefetch(ResourceID(resources[i + kFetchAhead].ID));
                children_.prefetch(ResourceID(resources[i + kFetchAhead].parentID));
            }
            ResourcePrototype* resource = &resources[i];
            const ResourceID id = resource->ID;
            const ResourceID parent = resource->parentID;
            ResourceEntry& entry = resources_[id];
            entry.resource = resource;
            addChild(entry, parent, id);
        }
        FileInfoPrototype* const fileInfos = root->fileInfos;
        const uint32_t fileInfosNumber = root->fileInfosNumber;
        for (uint32_t i = 0; i < fileInfosNumber; ++i) {
            if (i + kFetchAhead < fileInfosNumber)
                files_.prefetch(ResourceID(fileInfos[i + kFetchAhead].resourceID));
            FileInfoPrototype* file = &fileInfos[i];
            const ResourceID id = file->resourceID; // read out of the byte-aligned record
            files_[id] = file;
        }
        for (uint32_t i = 0; i < root->volumesNumber; ++i) {
            VolumePrototype* volume = &root->volumes[i];
            const ResourceID id = volume->ID;
            volumes_[id] = volume;
        }
    }
}

void PackFileSystemIndexImpl::forgetChildren()
{
    children_.clear();
    otherParents_.clear();
    for (auto& [id, entry] : resources_)
        entry.listed = false;
}

void PackFileSystemIndexImpl::setIndexPath(std::u16string_view path)
{
    const std::string text = narrow(path);
    const size_t separator = text.find_last_of("\\/");
    std::string fileName = separator == std::string::npos ? text : text.substr(separator + 1);
    if (const size_t dot = fileName.rfind('.'); dot != std::string::npos)
        fileName.resize(dot);
    name_ = std::move(fileName);

    const std::string directory =
        OVUtil::getDirectoryPath(text.substr(0, separator == std::string::npos ? 0 : separator + 1));
    rootPath_.clear();
    ov_utf8ToWideString(directory.empty() ? std::string(".") : directory, rootPath_);
}

// --- Saving ---

bool PackFileSystemIndexImpl::save(const std::string& suffix)
{
    if (loadedRoots_.size() >= 2) {
        OV_LOG_TEXT(Logging::Level::Error, "Other", "Can't save more than one prototype.\n");
        return false;
    }
    if (resources_.empty() || files_.empty()) {
        OV_LOG(Logging::Level::Error, "Other", "Could not save empty index {}.\n", name_);
        return false;
    }

    IndexPrototype& root = ownRoots_.emplace_back();
    root.resourcesNumber = static_cast<uint32_t>(resources_.size());
    auto& resourceArray = ownResourceArrays_.emplace_back(std::make_unique<ResourcePrototype[]>(resources_.size()));
    size_t i = 0;
    for (const auto& [id, entry] : resources_)
        resourceArray[i++] = *entry.resource;
    root.resources = resourceArray.get();

    root.fileInfosNumber = static_cast<uint32_t>(files_.size());
    auto& fileArray = ownFileArrays_.emplace_back(std::make_unique<FileInfoPrototype[]>(files_.size()));
    i = 0;
    for (const auto& [id, file] : files_)
        fileArray[i++] = *file;
    root.fileInfos = fileArray.get();

    root.volumesNumber = static_cast<uint32_t>(volumes_.size());
    if (!volumes_.empty()) {
        auto& volumeArray = ownVolumeArrays_.emplace_back(std::make_unique<VolumePrototype[]>(volumes_.size()));
        i = 0;
        for (const auto& [id, volume] : volumes_)
            volumeArray[i++] = *volume;
        root.volumes = volumeArray.get();
    }
    loadedRoots_.push_back(&root);

    std::string directory = narrow(rootPath_);
    if (!directory.empty() && directory.back() != '/' && directory.back() != '\\')
        directory += '/';
    const std::string path = directory + name_ + suffix;
    const std::string bytes = format::packIndex(root, path);
    if (bytes.empty())
        return false;

    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    std::FILE* file = std::fopen(native.c_str(), "wb");
    if (file == nullptr) {
        OV_LOG(Logging::Level::Error, "Other", "Can't write index file '{}'\n", path);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), bytes.size(), 1, file) == 1;
    // A short write leaves a file that fails its checksum when read back.
    if (std::fclose(file) != 0 || !written) {
        OV_LOG(Logging::Level::Error, "Other", "Can't write index file '{}'\n", path);
        return false;
    }
    return true;
}

// --- Lookups ---

FileInfoPrototype* PackFileSystemIndexImpl::findFile(std::string_view path) const
{
    const auto it = files_.find(ResourceIds::ofPath(path));
    return it != files_.end() ? it->second : nullptr;
}

bool PackFileSystemIndexImpl::getFileRecord(std::string_view path, FileRecord& record) const
{
    const FileInfoPrototype* file = findFile(path);
    if (file == nullptr)
        return false;
    record.offset = file->offset;
    record.size = file->size;
    record.unpackedSize = file->unpackedSize;
    record.volumeID = file->volumeID;
    record.compressionInfo = file->compressionInfo;
    record.crc32 = file->crc32;
    return true;
}

bool PackFileSystemIndexImpl::setFileData(std::string_view path, const FileData& data)
{
    FileInfoPrototype* file = findFile(path);
    if (file == nullptr)
        return false;
    file->crc32 = data.crc32;
    file->unpackedSize = data.unpackedSize;
    file->compressionInfo = data.compressionInfo;
    file->size = data.size;
    return true;
}

bool PackFileSystemIndexImpl::getFileData(std::string_view path, FileData& data) const
{
    const FileInfoPrototype* file = findFile(path);
    if (file == nullptr)
        return false;
    data.crc32 = file->crc32;
    data.unpackedSize = file->unpackedSize;
    data.compressionInfo = file->compressionInfo;
    data.size = file->size;
    return true;
}

bool PackFileSystemIndexImpl::getFileInfo(std::string_view path, FileInfo& info) const
{
    const FileInfoPrototype* file = findFile(path);
    if (file == nullptr)
        return false;
    info.size = file->unpackedSize;
    info.created = info.modified = info.accessed = 0;
    return true;
}

bool PackFileSystemIndexImpl::getFileInfoEx(std::string_view path, FileInfoEx& info) const
{
    if (!getFileInfo(path, info))
        return false;
    info.crc32 = findFile(path)->crc32;
    return true;
}

FileType PackFileSystemIndexImpl::getFileType(std::string_view path) const
{
    const ResourceID id = ResourceIds::ofPath(path);
    if (files_.contains(id))
        return FileType::File;
    if (resources_.contains(id))
        return FileType::Directory;
    return FileType::NotFound;
}

bool PackFileSystemIndexImpl::listDirectory(std::string_view path, std::vector<std::string>& names) const
{
    const auto list = children_.find(ResourceIds::ofPath(path));
    if (list == children_.end())
        return true;
    for (const ResourceID entry : list->second) {
        const auto resource = resources_.find(entry);
        if (resource != resources_.end())
            names.emplace_back(resource->second.resource->name.view());
    }
    return true;
}

std::vector<VolumeInfo> PackFileSystemIndexImpl::getVolumes() const
{
    std::vector<VolumeInfo> result;
    for (const IndexPrototype* root : loadedRoots_) {
        for (uint32_t i = 0; i < root->volumesNumber; ++i) {
            result.push_back({std::string(root->volumes[i].name.view()), root->volumes[i].ID});
        }
    }
    return result;
}

// --- Edits ---

void PackFileSystemIndexImpl::addChild(ResourceEntry& entry, ResourceID parent, ResourceID id)
{
    if (!entry.listed) {
        entry.listed = true;
        entry.firstParent = parent;
    } else if (entry.firstParent == parent || !otherParents_.emplace(parent, id).second) {
        return;
    }
    if (children_.empty())
        children_.reserve(kFirstChildrenCapacity);
    children_[parent].push_back(id);
}

bool PackFileSystemIndexImpl::addRecord(std::string_view path, const FileRecord& record)
{
    if (!volumes_.contains(record.volumeID))
        return false;
    const ResourceID id = ResourceIds::ofPath(path);
    // On a large index the file's slots are cache misses: fetched here, they
    // arrive while the path is taken apart.
    files_.prefetch(id);
    resources_.prefetch(id);
    std::string entry = OVUtil::normalisePath(path);
    if (files_.contains(id)) {
        OV_LOG(Logging::Level::Error, "Other", "File {} is already in PFS index.\n", path);
        return false;
    }
    FileInfoPrototype& file = ownFiles_.emplace_back();
    file.resourceID = id;
    file.volumeID = record.volumeID;
    file.offset = record.offset;
    file.compressionInfo = record.compressionInfo;
    file.size = static_cast<uint32_t>(record.size);
    file.unpackedSize = static_cast<uint32_t>(record.unpackedSize);
    file.crc32 = record.crc32;
    files_[id] = &file;

    // The file and every directory above it, up to the top.
    while (!entry.empty()) {
        const size_t slash = entry.rfind('/');
        const std::string_view name =
            slash == std::string::npos ? std::string_view(entry) : std::string_view(entry).substr(slash + 1);
        const std::string parent = slash == std::string::npos ? std::string() : entry.substr(0, slash);
        const ResourceID entryId = ResourceIds::ofPath(entry);
        const ResourceID parentId = ResourceIds::ofPath(parent);
        ResourceEntry& known = resources_[entryId];
        if (known.resource == nullptr) {
            ResourcePrototype& resource = ownResources_.emplace_back();
            resource.name = ownName(name);
            resource.ID = entryId;
            resource.parentID = parentId;
            known.resource = &resource;
        }
        addChild(known, parentId, entryId);
        entry = parent;
    }
    return true;
}

bool PackFileSystemIndexImpl::removeRecord(std::string_view path)
{
    return files_.erase(ResourceIds::ofPath(path)) != 0;
}

bool PackFileSystemIndexImpl::addVolume(uint64_t id, std::string_view name)
{
    if (volumes_.contains(id))
        return true;
    VolumePrototype& volume = ownVolumes_.emplace_back();
    volume.name = ownName(name);
    volume.ID = id;
    volumes_[id] = &volume;
    return true;
}

} // namespace pfs
