#include "resmgr/multi_file_system.h"

#include <algorithm>
#include <cstring>

#include "cstdmf/log.h"
#include "resmgr/internal/path_operations.h"

namespace {

// The text after the last '.' when no separator follows it; else empty.
std::string_view extensionOf(std::string_view path)
{
    const size_t last = path.find_last_of("\\/.");
    if (last == std::string_view::npos || path[last] != '.')
        return {};
    return path.substr(last + 1);
}

bool isWriteMode(const char* mode)
{
    return std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr;
}

bool changesFile(const char* mode)
{
    return isWriteMode(mode) || std::strchr(mode, '+') != nullptr;
}

std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return text;
}

} // namespace

FileSystemsManager::MultiFileSystem::MultiFileSystem(FileSystemsManagerPtr manager) : manager_(std::move(manager)) {}

IFileSystem* FileSystemsManager::MultiFileSystem::linkedMember(std::string_view path) const
{
    const auto& links = manager_->links();
    const auto it = links.find(std::string(extensionOf(path)));
    return it != links.end() ? manager_->fileSystemById(it->second).get() : nullptr;
}

IFileSystemPtr FileSystemsManager::MultiFileSystem::defaultMember() const
{
    return manager_->fileSystemById(manager_->defaultFileSystemId());
}

bool FileSystemsManager::MultiFileSystem::refusesChange(std::string_view path)
{
    if (isAbsolutePath(path) || !ResMgrInternal::leavesItsRoot(path))
        return false;
    OV_LOG(Logging::Level::Error, "Other", "Can't change '{}': the path leaves the resource tree\n", path);
    return true;
}

// --- Reads: the first member that answers ---

FileType FileSystemsManager::MultiFileSystem::getFileType(std::string_view path, FileInfo* info)
{
    for (size_t i = 0; i < manager_->fileSystemCount(); ++i) {
        const FileType type = manager_->fileSystemAt(i)->getFileType(path, info);
        if (type != FileType::NotFound)
            return type;
    }
    return FileType::NotFound;
}

FileType FileSystemsManager::MultiFileSystem::getFileTypeEx(std::string_view path, FileInfoEx* info)
{
    for (size_t i = 0; i < manager_->fileSystemCount(); ++i) {
        const FileType type = manager_->fileSystemAt(i)->getFileTypeEx(path, info);
        if (type != FileType::NotFound)
            return type;
    }
    return FileType::NotFound;
}

bool FileSystemsManager::MultiFileSystem::setFileReadOnly(std::string_view path, bool readOnly)
{
    for (size_t i = 0; i < manager_->fileSystemCount(); ++i) {
        if (manager_->fileSystemAt(i)->setFileReadOnly(path, readOnly))
            return true;
    }
    return false;
}

std::vector<std::string> FileSystemsManager::MultiFileSystem::readDirectory(std::string_view path)
{
    std::vector<std::string> result;
    for (size_t i = 0; i < manager_->fileSystemCount(); ++i) {
        std::vector<std::string> listing = manager_->fileSystemAt(i)->readDirectory(path);
        std::sort(listing.begin(), listing.end());
        if (result.empty()) {
            result = std::move(listing);
            continue;
        }
        std::vector<std::string> merged;
        merged.reserve(result.size() + listing.size());
        std::set_union(std::make_move_iterator(result.begin()), std::make_move_iterator(result.end()),
                       std::make_move_iterator(listing.begin()), std::make_move_iterator(listing.end()),
                       std::back_inserter(merged));
        result = std::move(merged);
    }
    return result;
}

BinaryPtr FileSystemsManager::MultiFileSystem::readDirectoryEntry(std::string_view path, uint64_t index)
{
    for (size_t i = 0; i < manager_->fileSystemCount(); ++i) {
        if (BinaryPtr block = manager_->fileSystemAt(i)->readDirectoryEntry(path, index))
            return block;
    }
    return nullptr;
}

BinaryPtr FileSystemsManager::MultiFileSystem::readFile(std::string_view path)
{
    for (size_t i = 0; i < manager_->fileSystemCount(); ++i) {
        if (BinaryPtr block = manager_->fileSystemAt(i)->readFile(path))
            return block;
    }
    return nullptr;
}

IFileStreamerPtr FileSystemsManager::MultiFileSystem::streamFile(std::string_view path)
{
    for (size_t i = 0; i < manager_->fileSystemCount(); ++i) {
        if (IFileStreamerPtr streamer = manager_->fileSystemAt(i)->streamFile(path))
            return streamer;
    }
    return nullptr;
}

// --- Changes ---

bool FileSystemsManager::MultiFileSystem::makeDirectory(std::string_view path)
{
    if (refusesChange(path))
        return false;
    const IFileSystemPtr member = defaultMember();
    return member && member->makeDirectory(path);
}

bool FileSystemsManager::MultiFileSystem::writeFile(std::string_view path, BinaryPtr data, bool binary)
{
    if (isAbsolutePath(path))
        return manager_->nativeFileSystem()->writeFile(path, std::move(data), binary);
    if (refusesChange(path))
        return false;

    if (IFileSystem* linked = linkedMember(path)) {
        ResMgrInternal::makeDirectories(*manager_->nativeFileSystem(), linked->resolveToAbsolutePath(path));
        if (linked->writeFile(path, data, binary))
            return true;
        OV_LOG(Logging::Level::Error, "Other", "Can't write a '{}' file into the linked '{}' fs\n", path,
               linked->mountPath);
    }

    // A file that exists is replaced where it is, or not at all: a read-only
    // member's file cannot be shadowed by a write to another member.
    for (size_t i = 0; i < manager_->fileSystemCount(); ++i) {
        IFileSystem* member = manager_->fileSystemAt(i);
        if (member->getFileType(path) != FileType::NotFound)
            return member->writeFile(path, data, binary);
    }
    for (size_t i = 0; i < manager_->fileSystemCount(); ++i) {
        IFileSystem* member = manager_->fileSystemAt(i);
        if (!member->realmBound && member->writeFile(path, data, binary))
            return true;
    }
    return false;
}

bool FileSystemsManager::MultiFileSystem::moveFileOrDirectory(std::string_view oldPath, std::string_view newPath)
{
    showMessageOnAmbiguousOperation();
    if (refusesChange(oldPath) || refusesChange(newPath))
        return false;
    for (size_t i = 0; i < manager_->fileSystemCount(); ++i) {
        if (manager_->fileSystemAt(i)->moveFileOrDirectory(oldPath, newPath))
            return true;
    }
    return false;
}

bool FileSystemsManager::MultiFileSystem::copyFile(std::string_view source, std::string_view destination)
{
    showMessageOnAmbiguousOperation();
    if (refusesChange(destination))
        return false;
    for (size_t i = 0; i < manager_->fileSystemCount(); ++i) {
        if (manager_->fileSystemAt(i)->copyFile(source, destination))
            return true;
    }
    return false;
}

bool FileSystemsManager::MultiFileSystem::eraseFileOrDirectory(std::string_view path)
{
    showMessageOnAmbiguousOperation();
    if (refusesChange(path))
        return false;
    for (size_t i = 0; i < manager_->fileSystemCount(); ++i) {
        if (manager_->fileSystemAt(i)->eraseFileOrDirectory(path))
            return true;
    }
    return false;
}

std::FILE* FileSystemsManager::MultiFileSystem::posixFileOpen(std::string_view path, const char* mode)
{
    if (changesFile(mode) && refusesChange(path))
        return nullptr;
    if (isWriteMode(mode)) {
        if (IFileSystem* linked = linkedMember(path)) {
            ResMgrInternal::makeDirectories(*manager_->nativeFileSystem(), linked->resolveToAbsolutePath(path));
            if (std::FILE* file = linked->posixFileOpen(path, mode))
                return file;
            OV_LOG(Logging::Level::Error, "Other",
                   "Can't open a '{}' file for writing in the linked fs with the following paths:\n{}\n", path,
                   joinLines(linked->mountedPaths()));
        }
    }
    for (size_t i = 0; i < manager_->fileSystemCount(); ++i) {
        if (std::FILE* file = manager_->fileSystemAt(i)->posixFileOpen(path, mode))
            return file;
    }
    return nullptr;
}

std::string FileSystemsManager::MultiFileSystem::resolveToAbsolutePath(std::string_view path)
{
    if (IFileSystem* linked = linkedMember(path))
        return linked->resolveToAbsolutePath(path);
    for (size_t i = 0; i < manager_->fileSystemCount(); ++i) {
        IFileSystem* member = manager_->fileSystemAt(i);
        const FileType type = member->getFileType(path);
        if (type == FileType::File || (type == FileType::Directory && !member->realmBound)) {
            return member->resolveToAbsolutePath(path);
        }
    }
    const IFileSystemPtr member = defaultMember();
    return member ? member->resolveToAbsolutePath(path) : std::string();
}

void FileSystemsManager::MultiFileSystem::applyFlag(bool flag)
{
    for (size_t i = 0; i < manager_->fileSystemCount(); ++i)
        manager_->fileSystemAt(i)->applyFlag(flag);
}

void FileSystemsManager::MultiFileSystem::reportModifications(ResourceModificationListeners* listeners)
{
    for (size_t i = 0; i < manager_->fileSystemCount(); ++i)
        manager_->fileSystemAt(i)->reportModifications(listeners);
}
