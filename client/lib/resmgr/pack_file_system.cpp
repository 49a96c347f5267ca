#include "resmgr/pack_file_system.h"

#include <cstdio>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "cstdmf/string_conversion.h"
#include "resmgr/pack_decoder_storage.h"
#include "resmgr/pack_file_system_index_impl.h"
#include "resmgr/pfs_file_streamer.h"

namespace pfs {
namespace {

IFileSystemPtr createForManager(const std::string& path, int32_t& status, const PackFileSystemOptions& options)
{
    return createPackFileSystem(path, status, options);
}

// "PFS" entries of paths.xml mount through this.
const bool factoryInstalled = (FileSystemsManager::setPackFileSystemFactory(&createForManager), true);

} // namespace

PackFileSystem::PackFileSystem(std::unique_ptr<IPackFileSystemIndex> index, const PackFileSystemOptions& options,
                               WinSync::Clock& clock)
    : index_(std::move(index)), packagesPath_(options.packagesPath), packInfo_(*index_, packagesPath_),
      accessors_(*index_, packInfo_, clock)
{
    (void)factoryInstalled;
    if (!packInfo_.init()) {
        std::string root;
        ov_wideToUtf8String(index_->getRootPath(), root);
        CRITICAL_MSG("[PFS] can't init pack info manager: at %s and relative packs path %s.", root.c_str(),
                     packagesPath_.c_str());
    }
    mountPath = std::string(index_->getName());
}

PackFileSystem::~PackFileSystem() = default;

FileType PackFileSystem::getFileType(std::string_view path, FileInfo* info)
{
    const FileType type = index_->getFileType(path);
    if (type == FileType::File && info != nullptr) {
        FileData data;
        if (index_->getFileData(path, data)) {
            info->size = data.unpackedSize;
            info->created = info->modified = info->accessed = 0;
        }
    }
    return type;
}

FileType PackFileSystem::getFileTypeEx(std::string_view path, FileInfoEx* info)
{
    const FileType type = getFileType(path, info);
    if (type == FileType::File && info != nullptr) {
        FileData data;
        if (index_->getFileData(path, data))
            info->crc32 = data.crc32;
    }
    return type;
}

std::vector<std::string> PackFileSystem::readDirectory(std::string_view path)
{
    std::vector<std::string> names;
    index_->listDirectory(path, names);
    return names;
}

BinaryPtr PackFileSystem::readFile(std::string_view path)
{
    IFileRawAccessorPtr accessor = accessors_.getAccessor(path);
    if (!accessor)
        return nullptr;
    FileData data;
    if (!index_->getFileData(path, data))
        return nullptr;
    DecoderStorage decoder;
    if (!constructDecoder(decoder, data))
        return nullptr;
    return decoder->decode(std::move(accessor), data);
}

bool PackFileSystem::eraseFileOrDirectory(std::string_view path)
{
    return getFileType(path) == FileType::File && index_->removeRecord(path);
}

std::FILE* PackFileSystem::posixFileOpen(std::string_view path, const char*)
{
    const BinaryPtr content = readFile(path);
    if (!content)
        return nullptr;
    OV_LOG(Logging::Level::Info, "Other", "[PackFileSystem::posixFileOpen] use streamFile {}\n", path);
    std::FILE* file = std::tmpfile();
    if (file == nullptr) {
        OV_LOG(Logging::Level::Error, "Other", "[PackFileSystem::posixFileOpen] Unable to create temp file {}\n", path);
        return nullptr;
    }
    if (std::fwrite(content->cdata(), 1, content->length(), file) < content->length()) {
        OV_LOG_TEXT(Logging::Level::Error, "Other", "[PackFileSystem::posixFileOpen] temp file write failed\n");
        std::fclose(file);
        return nullptr;
    }
    std::rewind(file);
    return file;
}

IFileStreamerPtr PackFileSystem::streamFile(std::string_view path)
{
    IFileRawAccessorPtr accessor = accessors_.getAccessor(path);
    if (!accessor)
        return nullptr;
    FileData data;
    if (!index_->getFileData(path, data))
        return nullptr;
    SmartPointer<PFSFileStreamer> streamer(new PFSFileStreamer(data.unpackedSize));
    if (!constructDecoder(streamer->decoder(), data))
        return nullptr;
    // A decoder that cannot start (its message says why) would deliver less
    // than the size the stream claims.
    if (!streamer->decoder()->open(std::move(accessor), data))
        return nullptr;
    return streamer;
}

IFileSystemPtr createPackFileSystem(const std::string& path, int32_t& status, const PackFileSystemOptions& options,
                                    std::unique_ptr<IPackFileSystemIndex> index)
{
    status = 0;
    if (!index)
        index = std::make_unique<PackFileSystemIndexImpl>();
    std::u16string nativePath;
    ov_utf8ToWideString(path, nativePath);
    const IndexLoadResult result = index->load(nativePath);
    if (result == IndexLoadResult::Loaded)
        return IFileSystemPtr(new PackFileSystem(std::move(index), options));
    status = result == IndexLoadResult::WrongVersion ? 1 : 2;
    return nullptr;
}

} // namespace pfs
