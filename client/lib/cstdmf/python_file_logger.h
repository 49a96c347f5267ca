#pragma once

// The program's log file ("python.log" under "profile" beside the executable
// by default) and the start-up cache that holds records until it is attached.
//
// A static initialiser creates the cache with caching on, so records logged
// from before main are kept; the application start-up reads the file
// configuration and attaches the file, which replays the cached records (each
// through the file's category test) and takes the cache's place in one step.

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "cstdmf/caching_sink.h"
#include "cstdmf/log.h"

namespace PythonFileLogger {

inline constexpr const char* filePattern = "%^%Y-%m-%d %H:%M:%S.%e: %l: %*%v%$";

struct Rotation {
    int32_t maxFiles;  // older volumes kept
    int32_t maxSizeMb; // volume size in mebibytes
};

struct FileConfig {
    std::optional<Rotation> rotation; // present: a rotating file
    std::string fileName;             // full UTF-8 path
};

// Engine configuration keys, read as <section>/<key>.
struct ConfigKeys {
    std::string section = "scriptLogger";
    std::string name = "name";
    std::string dirPath = "dirPath";
    std::string fileSizeInMb = "fileSizeInMb";
    std::string volumesCount = "volumesCount";
};

class Cache {
public:
    explicit Cache(bool withCaching);
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // Creates the log file and attaches it in place of the cache; once.
    void attachFile(const FileConfig& config);

    std::time_t startTime() const { return startTime_; }
    const std::shared_ptr<CachingSink>& cacheSink() const { return cacheSink_; }
    const Logging::SinkPtr& fileSink() const { return fileSink_; }

private:
    std::time_t startTime_;
    std::shared_ptr<CachingSink> cacheSink_;
    Logging::SinkPtr fileSink_;
};

// Creates the process's cache unless it exists.
void initCache(bool withCaching);
// The process's cache, or null.
Cache* cache();
// Detaches and destroys the process's cache (its sinks go with it), so a
// test can start again from initCache.
void resetCache();

// Test seam: sets the process's cache aside for its lifetime, so that a test
// starts without one; at its end the cache the test made goes and the one
// set aside comes back, with the records it holds.
class ScopedCacheAside {
public:
    ScopedCacheAside();
    ~ScopedCacheAside();
    ScopedCacheAside(const ScopedCacheAside&) = delete;
    ScopedCacheAside& operator=(const ScopedCacheAside&) = delete;

private:
    std::unique_ptr<Cache> aside_;
};

// "python" gives "python.log", or "python-2024-11-26_10-29-38.log" with the
// local time stamp.
std::string makeLogFileName(std::string name, bool withTimestamp);
// The text written at the top of every volume.
std::string makeBanner(const Cache& cache);
// The text written at the end of every volume.
std::string makeClosingText();
// Replays a CachingSink `oldSink` into `newSink`; other sinks are left alone.
// Runs under the logger's exclusive lock.
void transferCachedRecords(Logging::SinkPtr& newSink, const Logging::SinkPtr& oldSink);

} // namespace PythonFileLogger
