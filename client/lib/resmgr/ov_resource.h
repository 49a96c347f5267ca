#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "resmgr/data_section.h"
#include "resmgr/file_systems_manager.h"
#include "resmgr/murmur3_hasher.h"
#include "resmgr/resmgr_prototype_database.h"
#include "resmgr/resource_id.h"
#include "resmgr/version_resource.h"
#include "resmgr/win_file_system.h"

// Told about resources that changed on disk.
class ResourceModificationListener {
public:
    virtual ~ResourceModificationListener() = default;
    virtual void resourceChanged(const std::string& directory, const std::string& resourcePath, int32_t action) = 0;
};

// The process-wide resource manager: mounts the resource paths, owns the
// root of the resource tree and the file systems beneath it, and turns
// resource paths into sections. Exactly one exists while the program runs;
// `init` makes it at start-up and `fini` ends it. Sections may be opened
// from any thread.
class OVResource {
public:
    // A recursive lock whose holder marks it while inside.
    class Lock {
    public:
        void lock()
        {
            mutex_.lock();
            held_.store(1, std::memory_order_relaxed);
        }
        void unlock()
        {
            held_.store(0, std::memory_order_relaxed);
            mutex_.unlock();
        }
        bool held() const { return held_.load(std::memory_order_relaxed) != 0; }

    private:
        std::recursive_mutex mutex_;
        std::atomic<uint8_t> held_{0};
    };

    OVResource();
    ~OVResource();
    OVResource(const OVResource&) = delete;
    OVResource& operator=(const OVResource&) = delete;

    // --- Life cycle ---
    // Mounts the `res` pieces (';'-separated, last first) or else paths.xml
    // from the working directory, then from the executable's directory; fatal
    // when nothing is mounted. In safe mode only entries with a valid key are
    // mounted. Makes the instance unless one exists.
    static void init(std::string_view resourcePaths, bool safeMode);
    // Releases the tree and the file systems, purges every loaded section and
    // destroys the instance that init made.
    static void fini();
    static OVResource* instance();

    // --- Sections ---
    // The loaded section of the path, else the tree's; null when nothing is
    // there (and `makeNewSection` is clear).
    static DataSectionPtr openSection(std::string_view path, bool makeNewSection = false);
    // The section of the path that the id was made from.
    static DataSectionPtr findPrototype(ResourceID id);
    // Writes a loaded section back to its file.
    static bool saveSection(std::string_view path);
    // Makes the next open of the path (and with `recursive` of everything
    // below it) read the file again.
    static void purge(std::string_view path, bool recursive = false, DataSectionPtr section = nullptr);
    static void purgeAll();

    // --- Ids and listeners ---
    // The 32-bit id of the text exactly as given; the text is kept for it.
    static StringID resourceIdOf(std::string_view path);
    static void addModificationListener(ResourceModificationListener* listener);
    static void removeModificationListener(ResourceModificationListener* listener);
    // Once per frame: lets the file systems report changes to the listeners.
    static void reportModifications();

    // --- Resource paths ---
    static bool loadDefaultPaths();
    // Mounts `directory` + "paths.xml" (the directory ends with '/'); 0 on
    // success, -1 when the file is missing, not XML or refused.
    static int32_t loadPathsXML(const std::string& directory);
    // The working directory with '/' separators and a trailing '/'.
    static std::string currentDirectory();
    // What lies at the path and, for a relative path, its place on disk (a
    // directory ends with '\'). NotFound leaves the path as it was.
    static FileType resolveToAbsolutePath(std::string& path);
    // Where on disk a resource is or would be written, with '/' separators.
    static std::string resolveFilename(std::string_view path);
    // An absolute path made relative to the mounted path it lies in; a
    // relative path comes back with '/' separators and no trailing '/'.
    static std::string dissolveFilename(std::string_view path);
    // Makes every directory of the path (up to its last separator) in the
    // resource tree, or with `absolute` on disk. False only for an empty path.
    static bool ensurePathExists(std::string_view path, bool absolute);
    // The directory part of a path, with '/' separators and a trailing '/';
    // empty without a separator.
    static std::string getFilePath(std::string_view path);

    // --- Version data ---
    // Reads the program's version resource; failures leave it absent.
    void initVersionData();
    // A string value of the version resource in the thread's language (fixed
    // on the first call); empty when unavailable.
    static std::string getAppVersionString(std::string_view key);
    static const std::string& productVersion();
    static const std::string& fileVersion();
    static const std::string& productName();
    static const std::string& companyName();

    // --- Fields other parts of the program use directly ---
    DataSectionPtr rootSection;
    FileSystemsManagerPtr fileSystemsManager;
    // Serves absolute paths.
    WinFileSystemPtr nativeFileSystem;
    // Serves relative resource paths: the manager's multi file system.
    IFileSystemPtr rootFileSystem;
    Lock stringTableLock;
    Lock pathsLock;
    Lock prototypesLock;
    resmgr::PrototypeDatabase prototypeDatabase;
    // '/'-separated, ending with '/'.
    std::string executableDirectory;
    std::unique_ptr<VersionResource> versionData;
    Lock listenersLock;
    std::set<ResourceModificationListener*> listeners;

private:
    // Releases the tree and the file systems.
    void releaseTree();
};
