#include "resmgr/file_systems_manager.h"

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>

#include "cstdmf/log.h"
#include "cstdmf/md5.h"
#include "resmgr/internal/path_operations.h"
#include "resmgr/multi_file_system.h"
#include "resmgr/win_file_system.h"

#ifndef OV_PATH_KEY_SALT
#error "OV_PATH_KEY_SALT (the salt of safe-mode path keys) is set by the build"
#endif

namespace {

constexpr std::string_view kTypeDirectory = "WIN";
constexpr std::string_view kTypePack = "PFS";
constexpr std::string_view kTypeDownloadable = "DLC";
constexpr std::string_view kDefaultPackages = ".//";
constexpr uint64_t kPackReservedValue = 0x20000000;

std::atomic<FileSystemsManager::PackFileSystemFactory> packFactory{nullptr};

std::string childText(const DataSectionPtr& section, std::string_view name, const std::string& defaultValue = {})
{
    return section->readString(name, defaultValue);
}

// The pieces between ';' separators: empty ones between two separators or
// before a leading one count, nothing after a trailing one does.
std::vector<std::string> splitList(std::string_view text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string_view::npos)
            end = text.size();
        pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

} // namespace

FileSystemsManager::PackFileSystemFactory FileSystemsManager::setPackFileSystemFactory(PackFileSystemFactory factory)
{
    return packFactory.exchange(factory);
}

FileSystemsManager::FileSystemsManager(IFileSystemPtr nativeFileSystem) : nativeFileSystem_(std::move(nativeFileSystem))
{
    freeIds_.reserve(kMaxFileSystems);
    for (size_t id = kMaxFileSystems; id >= 1; --id)
        freeIds_.push_back(static_cast<uint16_t>(id));
    positionOfId_.fill(-1);
}

FileSystemsManager::~FileSystemsManager() = default;

// --- Paths ---

std::string FileSystemsManager::resolvePath(std::string_view path, std::string_view base)
{
    if (IFileSystem::isAbsolutePath(path)) {
        // Taken as written, with '/' separators and without a trailing one.
        std::string result(path);
        std::replace(result.begin(), result.end(), '\\', '/');
        while (!result.empty() && result.back() == '/')
            result.pop_back();
        return result;
    }
    std::string text = base.empty() ? ResMgrInternal::currentDirectory() : std::string(base);
    text += path;

    // Rebuilt component by component; the first keeps a leading separator.
    std::string result;
    size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
        size_t end = text.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view component = std::string_view(text).substr(start, end - start);
        if (component == ".." && !first) {
            // Above the first component there is nothing to climb to: dropped.
            const size_t slash = result.rfind('/');
            if (slash != std::string::npos)
                result.resize(slash);
        } else {
            if (!first)
                result += '/';
            result += component;
        }
        first = false;
        start = end + 1;
    }
    while (!result.empty() && result.back() == '/')
        result.pop_back();
    return result;
}

bool FileSystemsManager::checkPathKey(std::string_view path, std::string_view key)
{
    if (key.empty())
        return false;
    const std::string message = std::string(OV_PATH_KEY_SALT) + std::string(path);
    MD5::Digest digest;
    unsigned int length = 0;
    if (EVP_Digest(message.data(), message.size(), digest.bytes.data(), &length, EVP_md5(), nullptr) != 1 ||
        length != digest.bytes.size()) {
        return false;
    }
    std::string expected = digest.toHex().substr(32 - 5);
    std::transform(expected.begin(), expected.end(), expected.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key == expected;
}

std::string FileSystemsManager::resolvePackagePath(std::string_view path, std::string_view subdirectory)
{
    const std::string base =
        subdirectory.empty() ? dlcPath_ : ResMgrInternal::currentDirectory() + std::string(subdirectory);
    return resolvePath(path, base);
}

// --- Loading paths.xml ---

bool FileSystemsManager::loadConfig(const DataSectionPtr& root, const std::string& directory)
{
    const DataSectionPtr paths = root ? root->openSection("Paths") : nullptr;
    if (!paths) {
        OV_LOG(Logging::Level::Error, "Other", "Invalid paths xml: no {} section\n", "Paths");
        return false;
    }
    return loadConfigInternal(paths, directory, std::string());
}

bool FileSystemsManager::loadConfigInternal(const DataSectionPtr& section, const std::string& baseDirectory,
                                            const std::string& realm)
{
    unmountAll();
    bool result = true;
    for (int i = 0; i < section->countChildren(); ++i) {
        const DataSectionPtr entry = section->openChild(i);
        if (!entry)
            continue;
        const std::string name = entry->sectionName();
        if (name != "Path" && name != "Paths")
            continue;

        const std::string entryRealm = childText(entry, "realm");
        const bool taken = entryRealm.empty() || entryRealm == realm || (entryRealm == "default" && realm.empty());
        if (!taken)
            continue;
        const bool realmGiven = !entryRealm.empty();
        const std::string links = childText(entry, "links");
        const std::string tag = childText(entry, "tag");

        if (name == "Paths") {
            bool loaded = false;
            const int32_t id = mountGroup(entry, baseDirectory, realm, links, tag, realmGiven, loaded);
            result = result && id >= 0 && loaded;
            continue;
        }

        const std::string path = entry->asString();
        if (!unsignedFilesystemsAllowed_ && !checkPathKey(path, childText(entry, "key"))) {
            OV_LOG(Logging::Level::Info, "Other", "[SAFEMODE]: ignored path: {}\n", path);
            continue;
        }
        const std::string type = childText(entry, "type", std::string(kTypeDirectory));
        if (type == kTypeDownloadable) {
            dlcPath_ = resolvePath(path, {}) + "/";
            continue;
        }
        const DataSectionPtr createValue = entry->openSection("create");
        const bool create = createValue ? createValue->asBool(true) : true;
        bool tolerated = false;
        const int32_t id =
            addFilesystemInternal(path, type, tolerated, entry, baseDirectory, links, tag, realmGiven, create, true);
        result = result && (id >= 0 || tolerated);
    }
    return result;
}

int32_t FileSystemsManager::mountGroup(const DataSectionPtr& entry, const std::string& baseDirectory,
                                       const std::string& realm, const std::string& links, const std::string& tag,
                                       bool realmGiven, bool& loaded)
{
    FileSystemsManagerPtr group(new FileSystemsManager(nativeFileSystem_));
    if (!unsignedFilesystemsAllowed_)
        group->setUnsignedFilesystemsAllowed(false);
    loaded = group->loadConfigInternal(entry, baseDirectory, realm);
    MultiFileSystemPtr multi = group->createMultiFileSystem();
    if (const IFileSystemPtr groupDefault = group->fileSystemById(group->defaultFileSystemId())) {
        multi->mountPath = groupDefault->mountPath;
    }
    return registerFileSystem(multi, links, tag, realmGiven);
}

// --- Mounting ---

int32_t FileSystemsManager::addFilesystem(std::string_view path, const DataSectionPtr& section)
{
    bool tolerated = false;
    return addFilesystemInternal(path, std::string(kTypeDirectory), tolerated, section, {}, {}, {}, false, false,
                                 false);
}

int32_t FileSystemsManager::addPackFilesystem(std::string_view path, const DataSectionPtr& section)
{
    bool tolerated = false;
    return addFilesystemInternal(path, std::string(kTypePack), tolerated, section, {}, {}, {}, false, false, false);
}

int32_t FileSystemsManager::addFilesystemInternal(std::string_view path, const std::string& type, bool& tolerated,
                                                  const DataSectionPtr& entry, const std::string& baseDirectory,
                                                  const std::string& links, const std::string& tag, bool realmGiven,
                                                  bool create, bool readOnly)
{
    if (path.empty()) {
        OV_LOG(Logging::Level::Error, "Other", "No empty path is allowed. Use '.' as a 'current directory'\n");
        return -1;
    }
    if (path.size() >= 2 && path[1] == ':' && !std::isalpha(static_cast<unsigned char>(path[0]))) {
        OV_LOG(Logging::Level::Error, "Other", "Invalid path '{}': the drive letter is not a letter\n", path);
        return -1;
    }
    const std::string absolutePath = resolvePath(path, baseDirectory);
    if (std::find(mountedPaths_.begin(), mountedPaths_.end(), absolutePath) != mountedPaths_.end()) {
        OV_LOG(Logging::Level::Info, "Other", "Invalid path '{}': duplicate entry\n", absolutePath);
        return -1;
    }
    if (create)
        ResMgrInternal::makeDirectories(*nativeFileSystem_, absolutePath + "/");
    return registerFileSystem(createFileSystem(absolutePath, type, tolerated, entry, readOnly, realmGiven), links, tag,
                              realmGiven);
}

IFileSystemPtr FileSystemsManager::createFileSystem(const std::string& absolutePath, const std::string& type,
                                                    bool& tolerated, const DataSectionPtr& entry, bool readOnly,
                                                    bool realmBound)
{
    IFileSystemPtr fileSystem;
    if (type == kTypeDirectory) {
        fileSystem = WinFileSystem::create(absolutePath, readOnly, realmBound);
    } else if (type == kTypePack) {
        pfs::PackFileSystemOptions options{std::string(kDefaultPackages), kPackReservedValue, false};
        if (entry) {
            const std::string packages = childText(entry, "packages");
            if (!packages.empty())
                options.packagesPath = packages;
        }
        const PackFileSystemFactory factory = packFactory.load();
        if (factory == nullptr) {
            OV_LOG(Logging::Level::Error, "Other", "Can't mount '{}': packs are not supported by this program\n",
                   absolutePath);
            return nullptr;
        }
        int32_t status = 2;
        fileSystem = factory(absolutePath, status, options);
        if (status == 1) {
            tolerated = true;
            return nullptr;
        }
    }
    if (fileSystem)
        fileSystem->mountPath = absolutePath;
    return fileSystem;
}

int32_t FileSystemsManager::registerFileSystem(const IFileSystemPtr& fileSystem, const std::string& links,
                                               const std::string& tag, bool realmGiven)
{
    if (!fileSystem)
        return -1;
    if (count_ == kMaxFileSystems || freeIds_.empty()) {
        OV_LOG(Logging::Level::Error, "Other", "Can't mount '{}': {} file systems are mounted already\n",
               fileSystem->mountPath, kMaxFileSystems);
        return -1;
    }
    const uint16_t id = freeIds_.back();
    freeIds_.pop_back();
    order_[count_] = fileSystem;
    orderIds_[count_] = id;
    positionOfId_[id] = static_cast<int8_t>(count_);
    ++count_;

    addMountedPaths(*fileSystem);
    if (defaultFileSystemId_ == -1 && !fileSystem->isReadOnly() && !realmGiven)
        defaultFileSystemId_ = id;
    for (const std::string& piece : splitList(links))
        links_[piece] = id;
    for (const std::string& piece : splitList(tag))
        tags_[piece] = id;
    return id;
}

void FileSystemsManager::addMountedPaths(const IFileSystem& fileSystem)
{
    for (std::string& path : fileSystem.mountedPaths()) {
        if (std::find(mountedPaths_.begin(), mountedPaths_.end(), path) == mountedPaths_.end()) {
            mountedPaths_.push_back(std::move(path));
        }
    }
}

void FileSystemsManager::removeFilesystem(int32_t id)
{
    if (id < 1 || id > static_cast<int32_t>(kMaxFileSystems) || positionOfId_[id] < 0)
        return;
    const size_t position = static_cast<size_t>(positionOfId_[id]);
    const size_t last = count_ - 1;
    IFileSystemPtr removed = std::move(order_[position]);
    if (position != last) {
        order_[position] = std::move(order_[last]);
        orderIds_[position] = orderIds_[last];
        positionOfId_[orderIds_[position]] = static_cast<int8_t>(position);
    }
    order_[last] = nullptr;
    positionOfId_[id] = -1;
    --count_;
    freeIds_.push_back(static_cast<uint16_t>(id));

    mountedPaths_.clear();
    for (size_t i = 0; i < count_; ++i)
        addMountedPaths(*order_[i]);
    std::erase_if(links_, [id](const auto& link) { return link.second == id; });
    std::erase_if(tags_, [id](const auto& tag) { return tag.second == id; });
    if (defaultFileSystemId_ == id)
        defaultFileSystemId_ = -1;
}

void FileSystemsManager::unmountAll()
{
    while (count_ > 0)
        removeFilesystem(orderIds_[count_ - 1]);
    mountedPaths_.clear();
    links_.clear();
    tags_.clear();
    defaultFileSystemId_ = -1;
}

IFileSystemPtr FileSystemsManager::fileSystemById(int32_t id) const
{
    if (id < 1 || id > static_cast<int32_t>(kMaxFileSystems) || positionOfId_[id] < 0)
        return nullptr;
    return order_[static_cast<size_t>(positionOfId_[id])];
}

// --- Questions to every file system ---

FileType FileSystemsManager::resolveToAbsolutePath(std::string& path)
{
    for (size_t i = 0; i < count_; ++i) {
        IFileSystem* fileSystem = order_[i].get();
        const FileType type = fileSystem->getFileType(path);
        if (type == FileType::NotFound)
            continue;
        std::string absolute = fileSystem->resolveToAbsolutePath(path);
        if (absolute.empty())
            continue;
        path = std::move(absolute);
        return type;
    }
    return FileType::NotFound;
}

void FileSystemsManager::readFileFromAll(std::string_view path, std::vector<BinaryPtr>& blocks)
{
    for (size_t i = 0; i < count_; ++i) {
        if (BinaryPtr block = order_[i]->readFile(path))
            blocks.push_back(std::move(block));
    }
}

void FileSystemsManager::showMessageOnAmbiguousOperation()
{
    static std::once_flag once;
    std::call_once(once, [] {
        OV_LOG(Logging::Level::Info, "Other",
               "Copying/moving/erasing operation is ambiguous and may work in unintended way.\n");
    });
}

MultiFileSystemPtr FileSystemsManager::createMultiFileSystem()
{
    return MultiFileSystemPtr(new MultiFileSystem(FileSystemsManagerPtr(this)));
}
