#include "resmgr/win_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "cstdmf/error_message.h"
#include "cstdmf/file_utils.h"
#include "cstdmf/log.h"
#include "cstdmf/path_utils.h"
#include "cstdmf/string_conversion.h"
#include "resmgr/file_handle_streamer.h"
#include "resmgr/internal/path_operations.h"

namespace {

constexpr uint64_t kStreamChunk = 0x20000;

// Paths from data may use back-slashes; the system takes '/'.
std::string nativePath(std::string_view path)
{
    std::string result(path);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

uint64_t seconds(const struct statx_timestamp& time)
{
    return time.tv_sec > 0 ? uint64_t(time.tv_sec) : 0;
}

struct NativeSlot {
    std::mutex lock;
    WinFileSystemPtr fileSystem;
};

NativeSlot& nativeSlot()
{
    static NativeSlot slot;
    return slot;
}

} // namespace

// --- Free functions ---

FileType queryNativeFileType(std::string_view path, FileInfo* info)
{
    // The system is asked by the long-path form of the path, which must be
    // absolute and, with its terminator, fit 1,024 UTF-16 units.
    constexpr size_t kPathUnits = 1024;
    char16_t wide[kPathUnits];
    if (!ov_utf8tow(path, wide, kPathUnits))
        return FileType::NotFound;

    const std::string native = nativePath(path);
    if (native.empty() || native[0] != '/')
        return FileType::NotFound;

    struct statx attributes;
    if (statx(AT_FDCWD, native.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &attributes) != 0) {
        return FileType::NotFound;
    }
    if (info != nullptr) {
        info->size = attributes.stx_size;
        info->created = seconds((attributes.stx_mask & STATX_BTIME) != 0 ? attributes.stx_btime : attributes.stx_ctime);
        info->modified = seconds(attributes.stx_mtime);
        info->accessed = seconds(attributes.stx_atime);
    }
    return S_ISDIR(attributes.stx_mode) ? FileType::Directory : FileType::File;
}

int64_t ov_fileSize(std::FILE* file)
{
    const off_t saved = ftello(file);
    if (fseeko(file, 0, SEEK_END) != 0) {
        OV_LOG_TEXT(Logging::Level::Error, "Other", "ov_fileSize: fseek failed\n");
        return -1;
    }
    const off_t size = ftello(file);
    if (fseeko(file, saved < 0 ? 0 : saved, SEEK_SET) != 0) {
        OV_LOG_TEXT(Logging::Level::Error, "Other", "ov_fileSize: fseek failed\n");
        return -1;
    }
    return size;
}

// --- Construction ---

WinFileSystem::WinFileSystem(std::string basePath, bool realmBound) : basePath_(std::move(basePath))
{
    this->realmBound = realmBound;
    if (!basePath_.empty() && basePath_.back() != '/' && basePath_.back() != '\\')
        basePath_ += '/';
}

WinFileSystemPtr WinFileSystem::create(std::string basePath, bool readOnly, bool realmBound)
{
    WinFileSystemPtr fileSystem(new WinFileSystem(std::move(basePath), realmBound));
    fileSystem->setReadOnly(readOnly);
    return fileSystem;
}

WinFileSystemPtr WinFileSystem::nativeFileSystem()
{
    NativeSlot& slot = nativeSlot();
    std::lock_guard<std::mutex> guard(slot.lock);
    if (!slot.fileSystem)
        slot.fileSystem = create(std::string(), false);
    return slot.fileSystem;
}

void WinFileSystem::setNativeFileSystem(WinFileSystemPtr fileSystem)
{
    NativeSlot& slot = nativeSlot();
    std::lock_guard<std::mutex> guard(slot.lock);
    slot.fileSystem = std::move(fileSystem);
}

// --- Helpers ---

WinFileSystem::Remap WinFileSystem::remap(std::string_view& path, std::string& storage, int32_t kind) const
{
    if (!pathRemapHook_)
        return Remap::Continue;
    storage = pathRemapHook_(path, kind);
    path = storage;
    if (storage.empty())
        return Remap::NothingThere;
    // The native file system itself goes on with an absolute answer.
    return isAbsolutePath(storage) && nativeFileSystem().get() != this ? Remap::Native : Remap::Continue;
}

std::string WinFileSystem::joined(std::string_view path) const
{
    std::string result = basePath_;
    result.append(path);
    return nativePath(result);
}

bool WinFileSystem::inTree(std::string_view nativePath) const
{
    return basePath_.empty() || ResMgrInternal::liesWithin(basePath_, nativePath);
}

// A relative path that leaves the tree has no place in it.
std::string WinFileSystem::resolveToAbsolutePath(std::string_view path)
{
    if (isAbsolutePath(path))
        return std::string(path);
    std::string result = basePath_;
    result.append(path);
    return inTree(result) ? result : std::string();
}

// --- Queries ---

FileType WinFileSystem::getFileType(std::string_view path, FileInfo* info)
{
    std::string storage;
    switch (remap(path, storage, kTypeQuery)) {
    case Remap::NothingThere:
        return FileType::NotFound;
    case Remap::Native:
        return nativeFileSystem()->getFileType(path, info);
    case Remap::Continue:
        break;
    }
    if (path.empty())
        return FileType::NotFound;
    const std::string full = resolveToAbsolutePath(path);
    if (full.empty() || !inTree(full))
        return FileType::NotFound;
    return queryNativeFileType(OVUtil::normalisePath(full), info);
}

FileType WinFileSystem::getFileTypeEx(std::string_view path, FileInfoEx* info)
{
    std::string storage;
    switch (remap(path, storage, kTypeQuery)) {
    case Remap::NothingThere:
        return FileType::NotFound;
    case Remap::Native:
        return nativeFileSystem()->getFileTypeEx(path, info);
    case Remap::Continue:
        break;
    }
    const FileType type = getFileType(path, info);
    if (type == FileType::File && info != nullptr && (info->flags & FileInfoEx::kWantCrc32) != 0) {
        info->crc32 = streamCrc32(streamFile(path));
    }
    return type;
}

bool WinFileSystem::setFileReadOnly(std::string_view path, bool readOnly)
{
    if (!inTree(path))
        return false;
    const std::string native = nativePath(path);
    struct stat attributes;
    if (::stat(native.c_str(), &attributes) != 0)
        return false;
    constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
    const mode_t mode = readOnly ? (attributes.st_mode & ~kWriteBits) : (attributes.st_mode | S_IWUSR);
    return ::chmod(native.c_str(), mode & 07777) == 0;
}

std::vector<std::string> WinFileSystem::readDirectory(std::string_view path)
{
    std::vector<std::string> names;
    const std::string directory = joined(path);
    if (!inTree(directory))
        return names;
    DIR* handle = ::opendir(directory.empty() ? "." : directory.c_str());
    if (handle == nullptr)
        return names;
    while (const dirent* entry = ::readdir(handle)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.emplace_back(entry->d_name);
    }
    ::closedir(handle);
    std::sort(names.begin(), names.end());
    return names;
}

BinaryPtr WinFileSystem::readDirectoryEntry(std::string_view path, uint64_t index)
{
    const std::vector<std::string> names = readDirectory(path);
    if (index >= names.size())
        return nullptr;
    std::string entryPath(path);
    entryPath += '/';
    entryPath += names[index];
    return readFile(entryPath);
}

BinaryPtr WinFileSystem::readFile(std::string_view path)
{
    std::string storage;
    switch (remap(path, storage, kRead)) {
    case Remap::NothingThere:
        return nullptr;
    case Remap::Native:
        return nativeFileSystem()->readFile(path);
    case Remap::Continue:
        break;
    }
    std::FILE* file = posixFileOpen(path, "rb");
    if (file == nullptr)
        return nullptr;
    const std::string name(path);

    BinaryPtr block;
    off_t size = -1;
    if (fseeko(file, 0, SEEK_END) != 0 || (size = ftello(file)) < 0 || fseeko(file, 0, SEEK_SET) != 0) {
        OV_LOGF(Logging::Level::Error, "ResMgr", "WinFileSystem: fseek failed %s\n", name.c_str());
    } else if (size <= 0) {
        OV_LOGF(Logging::Level::Error, "ResMgr", "WinFileSystem: No data in %s\n", name.c_str());
    } else {
        block = BinaryPtr(new BinaryBlock(nullptr, static_cast<uint64_t>(size)));
        if (block->data() == nullptr) {
            OV_LOGF(Logging::Level::Error, "ResMgr", "WinFileSystem: Failed to alloc %lld bytes for '%s'\n",
                    static_cast<long long>(size), name.c_str());
            block.reset();
        } else if (std::fread(block->data(), static_cast<size_t>(size), 1, file) != 1) {
            OV_LOGF(Logging::Level::Error, "ResMgr", "WinFileSystem: Error reading from %s\n", name.c_str());
            block.reset();
        }
    }
    std::fclose(file);
    return block;
}

// --- Changes ---

bool WinFileSystem::makeDirectory(std::string_view path)
{
    if (readOnly_)
        return false;
    const std::string native = joined(path);
    return inTree(native) && ::mkdir(native.c_str(), 0777) == 0;
}

bool WinFileSystem::writeFile(std::string_view path, BinaryPtr data, bool binary)
{
    if (readOnly_)
        return false;
    std::FILE* file = posixFileOpen(path, binary ? "wb" : "wt");
    if (file == nullptr)
        return false;
    // Buffered bytes can fail as late as the close, so the close counts as
    // part of the write.
    bool written = true;
    if (data && data->length() != 0) {
        written = std::fwrite(data->cdata(), static_cast<size_t>(data->length()), 1, file) == 1;
    }
    written = std::fflush(file) == 0 && written;
    if (!written) {
        std::fclose(file);
        CRITICAL_MSG("WinFileSystem: Error writing to %s. Disk full?\n", std::string(path).c_str());
    }
    if (std::fclose(file) != 0)
        CRITICAL_MSG("WinFileSystem: Error writing to %s. Disk full?\n", std::string(path).c_str());
    return true;
}

bool WinFileSystem::writeStream(std::string_view path, IFileStreamerPtr streamer)
{
    if (readOnly_ || !streamer)
        return false;
    std::FILE* file = posixFileOpen(path, "wb");
    if (file == nullptr)
        return false;
    std::vector<char> chunk(kStreamChunk);
    while (streamer->bytesRemaining() != 0) {
        const uint64_t got = streamer->read(kStreamChunk, chunk.data());
        if (got == 0 || std::fwrite(chunk.data(), static_cast<size_t>(got), 1, file) != 1) {
            std::fclose(file);
            return false;
        }
    }
    return std::fclose(file) == 0;
}

bool WinFileSystem::moveFileOrDirectory(std::string_view oldPath, std::string_view newPath)
{
    if (readOnly_)
        return false;
    const std::string from = joined(oldPath);
    const std::string to = joined(newPath);
    return inTree(from) && inTree(to) && std::rename(from.c_str(), to.c_str()) == 0;
}

bool WinFileSystem::copyFile(std::string_view source, std::string_view destination)
{
    if (readOnly_)
        return false;
    const std::string from = joined(source);
    const std::string to = joined(destination);
    if (!inTree(from) || !inTree(to))
        return false;
    std::error_code error;
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
}

bool WinFileSystem::eraseFileOrDirectory(std::string_view path)
{
    if (readOnly_)
        return false;
    const FileType type = getFileType(path);
    if (type == FileType::NotFound)
        return false;

    const std::string native = joined(path);
    if (!inTree(native))
        return false;
    // A link is removed as a link: erasing never reaches outside the tree
    // through one.
    struct stat link;
    if (::lstat(native.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        return ::unlink(native.c_str()) == 0;
    if (type == FileType::File)
        return ::unlink(native.c_str()) == 0;

    for (const std::string& name : readDirectory(path)) {
        std::string entryPath(path);
        entryPath += '/';
        entryPath += name;
        if (!eraseFileOrDirectory(entryPath))
            return false;
    }
    return ::rmdir(native.c_str()) == 0;
}

std::FILE* WinFileSystem::posixFileOpen(std::string_view path, const char* mode)
{
    std::string storage;
    switch (remap(path, storage, kRead)) {
    case Remap::NothingThere:
        return nullptr;
    case Remap::Native:
        return nativeFileSystem()->posixFileOpen(path, mode);
    case Remap::Continue:
        break;
    }
    if (readOnly_ && (std::strchr(mode, 'r') == nullptr || std::strchr(mode, '+') != nullptr))
        return nullptr;

    const std::string resolved = resolveToAbsolutePath(path);
    if (resolved.starts_with("..")) {
        OV_LOGF(Logging::Level::Error, "ResMgr", "WinFileSystem: Path begins with '..': %s\n", resolved.c_str());
        return nullptr;
    }
    if (resolved.empty() || !inTree(resolved))
        return nullptr;
    std::FILE* file = ov_fopen(nativePath(resolved).c_str(), mode);
    if (file == nullptr)
        return nullptr;
    // A directory opens here but is no file to read or write.
    struct stat attributes;
    if (std::ferror(file) != 0 || (::fstat(fileno(file), &attributes) == 0 && S_ISDIR(attributes.st_mode))) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

IFileStreamerPtr WinFileSystem::streamFile(std::string_view path)
{
    std::string storage;
    switch (remap(path, storage, kRead)) {
    case Remap::NothingThere:
        return nullptr;
    case Remap::Native:
        return nativeFileSystem()->streamFile(path);
    case Remap::Continue:
        break;
    }
    std::FILE* file = posixFileOpen(path, "rb");
    if (file == nullptr)
        return nullptr;
    return IFileStreamerPtr(new FileHandleStreamer(file, ov_fileSize(file)));
}
