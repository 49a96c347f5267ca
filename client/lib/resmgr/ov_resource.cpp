#include "resmgr/ov_resource.h"

#include <strings.h>
#include <algorithm>
#include <cerrno>

#include "cstdmf/error_message.h"
#include "cstdmf/executable_path.h"
#include "cstdmf/log.h"
#include "cstdmf/path_utils.h"
#include "resmgr/data_section_cache.h"
#include "resmgr/data_section_census.h"
#include "resmgr/dir_section.h"
#include "resmgr/internal/path_operations.h"
#include "resmgr/multi_file_system.h"
#include "resmgr/resource_tree.h"
#include "resmgr/xml_section.h"

namespace {

constexpr uint64_t kSectionCacheBytes = 102400;
// The longest path text an id is turned back into.
constexpr size_t kMaxPrototypePath = 259;
// What the version API reports when a program carries no version resource.
constexpr uint32_t kResourceTypeNotFound = 1813;

std::atomic<OVResource*> instanceSlot{nullptr};
// Whether init made the instance (and fini destroys it).
bool ownsInstance = false;

DataSectionPtr openInTree(std::string_view path)
{
    return OVResource::openSection(path);
}

DataSectionPtr treeRoot()
{
    OVResource* resource = OVResource::instance();
    return resource != nullptr ? resource->rootSection : nullptr;
}

// The pieces of the `res` text, from its last to its first; an empty piece
// between two separators counts, text before a leading one does not.
std::vector<std::string> splitResourcePaths(std::string_view text)
{
    std::vector<std::string> pieces;
    size_t end = text.size();
    while (end > 0) {
        const size_t separator = text.substr(0, end).rfind(';');
        if (separator == std::string_view::npos) {
            pieces.emplace_back(text.substr(0, end));
            break;
        }
        pieces.emplace_back(text.substr(separator + 1, end - separator - 1));
        end = separator;
    }
    return pieces;
}

const std::string& versionLanguage()
{
    static const std::string language = [] {
        const OVResource* resource = OVResource::instance();
        if (resource == nullptr || !resource->versionData)
            return std::string();
        if (!resource->versionData->translations) {
            OV_LOG_TEXT(Logging::Level::Info, "ResMgr", "OVResource: VerQueryValue failed for translations\n");
            return std::string();
        }
        return VersionResource::chooseLanguage(*resource->versionData->translations, VersionResource::threadLanguage());
    }();
    return language;
}

} // namespace

OVResource::OVResource()
{
    instanceSlot.store(this);
}

OVResource::~OVResource()
{
    if (rootSection)
        releaseTree();
    instanceSlot.store(nullptr);
}

OVResource* OVResource::instance()
{
    return instanceSlot.load();
}

// --- Life cycle ---

void OVResource::init(std::string_view resourcePaths, bool safeMode)
{
    OVResource* resource = instance();
    if (resource == nullptr) {
        resource = new OVResource;
        ownsInstance = true;
    }

    resource->executableDirectory = OVUtil::formatDirectoryPath(OVUtil::getDirectoryPath(OVUtil::getExecutablePathW()));
    if (resource->executableDirectory.empty())
        resource->executableDirectory = "/";

    resource->nativeFileSystem = WinFileSystem::create(std::string(), false);
    WinFileSystem::setNativeFileSystem(resource->nativeFileSystem);
    resource->fileSystemsManager = FileSystemsManagerPtr(new FileSystemsManager(resource->nativeFileSystem));
    resource->rootFileSystem = resource->fileSystemsManager->createMultiFileSystem();

    DataSectionCache::instance()->setMaxBytes(kSectionCacheBytes);
    DataSectionCache::instance()->clear();
    resource->rootSection = DataSectionPtr(new DirSection(std::string(), resource->rootFileSystem.get()));
    ResourceTree::install(openInTree, treeRoot);

    if (safeMode)
        resource->fileSystemsManager->setUnsignedFilesystemsAllowed(false);
    for (const std::string& piece : splitResourcePaths(resourcePaths)) {
        if (resource->fileSystemsManager->addFilesystem(piece) < 0)
            break;
    }
    if (!loadDefaultPaths()) {
        CRITICAL_MSG("No resource paths are loaded from command line or paths.xml\n%s",
                     resource->executableDirectory.c_str());
    }

    resource->initVersionData();
    resource->prototypeDatabase.init();
}

void OVResource::releaseTree()
{
    ResourceTree::uninstall();
    rootSection = nullptr;
    fileSystemsManager = nullptr;
    rootFileSystem = nullptr;
    purgeAll();
    if (WinFileSystem::nativeFileSystem() == nativeFileSystem)
        WinFileSystem::setNativeFileSystem(nullptr);
}

void OVResource::fini()
{
    OVResource* resource = instance();
    if (resource != nullptr) {
        resource->prototypeDatabase.destroyArrays();
        resource->releaseTree();
        if (ownsInstance) {
            ownsInstance = false;
            delete resource;
        }
    }
    DataSectionCache::fini();
}

// --- Sections ---

DataSectionPtr OVResource::openSection(std::string_view path, bool makeNewSection)
{
    if (DSCStuff* census = DSCStuff::existingInstance()) {
        if (DataSectionPtr loaded = census->find(path))
            return loaded;
    }
    OVResource* resource = instance();
    if (resource == nullptr || !resource->rootSection)
        return nullptr;
    return resource->rootSection->openSection(path, makeNewSection);
}

DataSectionPtr OVResource::findPrototype(ResourceID id)
{
    OVResource* resource = instance();
    if (resource == nullptr)
        return nullptr;
    std::string path;
    resmgr::PathsStorage::Walk walk;
    {
        std::lock_guard<Lock> guard(resource->pathsLock);
        walk = resource->prototypeDatabase.pathsStorage().pathOf(id, kMaxPrototypePath, path);
    }
    if (walk == resmgr::PathsStorage::Walk::TooLong) {
        OV_LOG(Logging::Level::Error, "ResMgr", "OVResource::findPrototype: the path of {:#x} is too long\n", id);
    }
    return walk == resmgr::PathsStorage::Walk::Built && !path.empty() ? openSection(path) : nullptr;
}

bool OVResource::saveSection(std::string_view path)
{
    DSCStuff* census = DSCStuff::existingInstance();
    if (DataSectionPtr section = census != nullptr ? census->find(path) : nullptr)
        return section->save();
    OV_LOGF(Logging::Level::Info, "ResMgr", "OVResource::saveSection: %s not in census\n", std::string(path).c_str());
    return false;
}

void OVResource::purge(std::string_view path, bool recursive, DataSectionPtr section)
{
    if (path.empty())
        return;
    if (recursive) {
        if (!section) {
            OVResource* resource = instance();
            if (resource != nullptr && resource->rootSection)
                section = resource->rootSection->openSection(path);
        }
        if (section) {
            for (int i = 0; i < section->countChildren(); ++i) {
                DataSectionPtr child = section->openChild(i);
                if (!child)
                    continue;
                purge(std::string(path) + "/" + child->sectionName(), true, child);
            }
        }
    }
    DataSectionCache::instance()->remove(path);
    if (DSCStuff* census = DSCStuff::existingInstance()) {
        if (DataSectionPtr loaded = census->find(path))
            census->remove(loaded.get());
    }
}

void OVResource::purgeAll()
{
    DataSectionCache::instance()->clear();
    if (DSCStuff* census = DSCStuff::existingInstance())
        census->clear();
}

// --- Ids and listeners ---

StringID OVResource::resourceIdOf(std::string_view path)
{
    const StringID id = Murmur3Hasher::hashText(path);
    OVResource* resource = instance();
    if (resource == nullptr)
        return id;
    std::lock_guard<Lock> guard(resource->stringTableLock);
    return resource->prototypeDatabase.strings().insert(id, path);
}

void OVResource::addModificationListener(ResourceModificationListener* listener)
{
    OVResource* resource = instance();
    if (resource == nullptr)
        return;
    std::lock_guard<Lock> guard(resource->listenersLock);
    resource->listeners.insert(listener);
}

void OVResource::removeModificationListener(ResourceModificationListener* listener)
{
    OVResource* resource = instance();
    if (resource == nullptr)
        return;
    std::lock_guard<Lock> guard(resource->listenersLock);
    resource->listeners.erase(listener);
}

void OVResource::reportModifications()
{
    OVResource* resource = instance();
    if (resource == nullptr || !resource->rootFileSystem)
        return;
    std::lock_guard<Lock> guard(resource->listenersLock);
    resource->rootFileSystem->reportModifications(&resource->listeners);
}

// --- Resource paths ---

bool OVResource::loadDefaultPaths()
{
    OVResource* resource = instance();
    if (resource == nullptr)
        return false;
    const FileSystemsManager& manager = *resource->fileSystemsManager;
    if (!manager.mountedPaths().empty())
        return true;
    int32_t result = loadPathsXML(currentDirectory());
    if (result < 0)
        result = loadPathsXML(resource->executableDirectory);
    return result == 0 && !manager.mountedPaths().empty();
}

int32_t OVResource::loadPathsXML(const std::string& directory)
{
    OVResource* resource = instance();
    if (resource == nullptr)
        return -1;
    const std::string fileName = directory + "paths.xml";
    if (resource->nativeFileSystem->getFileType(fileName) == FileType::NotFound) {
        OV_LOGF(Logging::Level::Error, "ResMgr", "Invalid paths xml '%s': file not found\n", fileName.c_str());
        return -1;
    }
    OV_LOGF(Logging::Level::Debug, "ResMgr", "Loading paths xml '%s'...\n", fileName.c_str());
    BinaryPtr block = resource->nativeFileSystem->readFile(fileName);
    const XMLSectionPtr root = block ? XMLSection::createFromBinary("root", std::move(block)) : nullptr;
    if (!root) {
        OV_LOGF(Logging::Level::Error, "ResMgr", "Invalid paths xml '%s': not an xml file\n", fileName.c_str());
        return -1;
    }
    return resource->fileSystemsManager->loadConfig(root, directory) ? 0 : -1;
}

std::string OVResource::currentDirectory()
{
    return ResMgrInternal::currentDirectory();
}

FileType OVResource::resolveToAbsolutePath(std::string& path)
{
    OVResource* resource = instance();
    FileType type = FileType::NotFound;
    if (IFileSystem::isAbsolutePath(path)) {
        type = queryNativeFileType(path, nullptr);
    } else if (resource != nullptr && resource->fileSystemsManager) {
        type = resource->fileSystemsManager->resolveToAbsolutePath(path);
    }
    if (type == FileType::Directory && !path.empty() && path.back() != '\\')
        path += '\\';
    return type;
}

std::string OVResource::resolveFilename(std::string_view path)
{
    OVResource* resource = instance();
    if (resource == nullptr || !resource->fileSystemsManager)
        return {};
    FileSystemsManager& manager = *resource->fileSystemsManager;

    std::string result;
    const size_t dot = path.rfind('.');
    const size_t separator = path.find_last_of("/\\");
    const auto link = dot != std::string_view::npos && (separator == std::string_view::npos || dot > separator)
                          ? manager.links().find(std::string(path.substr(dot + 1)))
                          : manager.links().end();
    const IFileSystemPtr linked = link != manager.links().end() ? manager.fileSystemById(link->second) : nullptr;
    if (linked) {
        result = linked->resolveToAbsolutePath(path);
    } else {
        result = path;
        if (manager.resolveToAbsolutePath(result) == FileType::NotFound) {
            result = resource->rootFileSystem->resolveToAbsolutePath(path);
        }
    }
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

std::string OVResource::dissolveFilename(std::string_view path)
{
    std::string result(path);
    std::replace(result.begin(), result.end(), '\\', '/');
    while (!result.empty() && result.back() == '/')
        result.pop_back();
    if (result.empty() || !IFileSystem::isAbsolutePath(result))
        return result;

    OVResource* resource = instance();
    if (resource == nullptr || !resource->fileSystemsManager)
        return result;
    for (const std::string& mounted : resource->fileSystemsManager->mountedPaths()) {
        const size_t length = mounted.size();
        // The mounted path must end where a component of the path ends: /x/res
        // does not hold /x/resources.
        if (length > result.size() || strncasecmp(result.c_str(), mounted.c_str(), length) != 0)
            continue;
        if (length == result.size())
            return {};
        if (result[length] != '/')
            continue;
        return result.substr(length + 1);
    }
    return result;
}

bool OVResource::ensurePathExists(std::string_view path, bool absolute)
{
    if (path.empty())
        return false;
    OVResource* resource = instance();
    if (resource == nullptr)
        return false;
    IFileSystem* fileSystem =
        absolute ? static_cast<IFileSystem*>(resource->nativeFileSystem.get()) : resource->rootFileSystem.get();
    if (fileSystem == nullptr)
        return false;
    if (!absolute && path.size() > 1 && path[1] == ':')
        path.remove_prefix(2);
    ResMgrInternal::makeDirectories(*fileSystem, path);
    return true;
}

std::string OVResource::getFilePath(std::string_view path)
{
    std::string_view rest = path;
    if (!rest.empty() && rest.back() != '/') {
        while (!rest.empty() && rest.back() == ' ')
            rest.remove_suffix(1);
        if (!rest.empty())
            rest.remove_suffix(1);
    }
    const size_t separator = rest.find_last_of("/\\");
    if (separator == std::string_view::npos)
        return {};
    std::string directory(rest.substr(0, separator));
    std::replace(directory.begin(), directory.end(), '\\', '/');
    return directory + "/";
}

// --- Version data ---

void OVResource::initVersionData()
{
    versionData.reset();
    if (OVUtil::getExecutablePathW().empty()) {
        OV_LOGF(Logging::Level::Info, "ResMgr", "OVResource::initVersionData: GetModuleFileName failed: 0x%08x\n",
                static_cast<uint32_t>(errno));
        return;
    }
    versionData = VersionResource::ofProgram();
    if (!versionData) {
        OV_LOGF(Logging::Level::Info, "ResMgr", "OVResource::initVersionData: GetFileVersionInfoSize failed: 0x%08x\n",
                kResourceTypeNotFound);
    }
}

std::string OVResource::getAppVersionString(std::string_view key)
{
    const std::string& language = versionLanguage();
    const OVResource* resource = instance();
    if (resource == nullptr || !resource->versionData || language.empty())
        return {};
    const std::string query = "\\StringFileInfo\\" + language + "\\" + std::string(key);
    if (const std::string* value = resource->versionData->query(query))
        return *value;
    OV_LOG(Logging::Level::Info, "ResMgr", "OVResource: VerQueryValue failed for '{}'\n", query);
    return {};
}

const std::string& OVResource::productVersion()
{
    static const std::string version = getAppVersionString("ProductVersion");
    return version;
}

const std::string& OVResource::fileVersion()
{
    static const std::string version = getAppVersionString("FileVersion");
    return version;
}

const std::string& OVResource::productName()
{
    static const std::string name = getAppVersionString("ProductName");
    return name;
}

const std::string& OVResource::companyName()
{
    static const std::string name = getAppVersionString("CompanyName");
    return name;
}
