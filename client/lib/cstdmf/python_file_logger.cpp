#include "cstdmf/python_file_logger.h"

#include <mutex>

#include <fmt/format.h>

#include "cstdmf/build_info.h"
#include "cstdmf/executable_path.h"
#include "cstdmf/file_sinks.h"
#include "cstdmf/sink_failure.h"

namespace PythonFileLogger {
namespace {

std::mutex cacheMutex;

std::unique_ptr<Cache>& cacheStorage()
{
    static std::unique_ptr<Cache> storage;
    return storage;
}

std::string localTimeText(std::time_t time, const char* format)
{
    std::tm parts{};
    char text[260];
    if (localtime_r(&time, &parts) == nullptr || std::strftime(text, sizeof(text), format, &parts) == 0) {
        return {};
    }
    return text;
}

std::string separator(char first, char last)
{
    std::string line(110, '=');
    line.front() = first;
    line.back() = last;
    return line;
}

} // namespace

Cache::Cache(bool withCaching) : startTime_(std::time(nullptr))
{
    if (withCaching) {
        cacheSink_ = std::make_shared<CachingSink>();
        Logging::appLogger().addSink(cacheSink_, Logging::Level::Off, "");
    }
}

Cache::~Cache()
{
    if (cacheSink_) {
        Logging::appLogger().removeSink(cacheSink_);
    }
    if (fileSink_) {
        Logging::appLogger().removeSink(fileSink_);
    }
}

void Cache::attachFile(const FileConfig& config)
{
    if (fileSink_) {
        return;
    }
    spdlog::file_event_handlers handlers;
    handlers.after_open = [banner = makeBanner(*this)](const std::string&, std::FILE* file) {
        fmt::print(file, "{}", banner);
    };
    handlers.before_close = [closing = makeClosingText()](const std::string&, std::FILE* file) {
        fmt::print(file, "{}", closing);
    };
    try {
        if (config.rotation) {
            // A size of 0 or less is refused by the sink, like a zero size.
            const size_t maxSize =
                config.rotation->maxSizeMb > 0 ? static_cast<size_t>(config.rotation->maxSizeMb) << 20 : 0;
            const auto maxFiles = static_cast<size_t>(static_cast<int64_t>(config.rotation->maxFiles));
            fileSink_ = std::make_shared<Logging::RotatingFileSink>(
                config.fileName, maxSize, maxFiles,
                Logging::CustomRotatingFileSink::RotateOnOpen | Logging::CustomRotatingFileSink::OnlyWhenOverSize,
                handlers);
        } else {
            fileSink_ = std::make_shared<Logging::FileSink>(config.fileName, true, handlers);
        }
    } catch (const std::exception& error) {
        // The records stay in the cache; nothing is lost by a bad setting.
        Logging::reportSinkFailure(error);
        return;
    }

    Logging::Logger& logger = Logging::appLogger();
    if (cacheSink_ && logger.replaceSink(cacheSink_, fileSink_, &transferCachedRecords, filePattern)) {
        static constexpr Logging::SourceLocation noLocation{nullptr, 0, nullptr, nullptr};
        logger.logFormat(noLocation, Logging::Level::Debug, "file {} attached to logger\n", config.fileName);
    } else {
        logger.addSink(fileSink_, Logging::Level::Trace, filePattern);
    }
    cacheSink_.reset();
}

void initCache(bool withCaching)
{
    std::lock_guard lock(cacheMutex);
    auto& storage = cacheStorage();
    if (!storage) {
        storage = std::make_unique<Cache>(withCaching);
    }
}

Cache* cache()
{
    std::lock_guard lock(cacheMutex);
    auto& storage = cacheStorage();
    return storage.get();
}

void resetCache()
{
    std::lock_guard lock(cacheMutex);
    cacheStorage().reset();
}

ScopedCacheAside::ScopedCacheAside()
{
    std::lock_guard lock(cacheMutex);
    aside_ = std::move(cacheStorage());
}

ScopedCacheAside::~ScopedCacheAside()
{
    std::lock_guard lock(cacheMutex);
    cacheStorage() = std::move(aside_);
}

std::string makeLogFileName(std::string name, bool withTimestamp)
{
    if (withTimestamp) {
        name += localTimeText(std::time(nullptr), "-%Y-%m-%d_%H-%M-%S");
    }
    name += ".log";
    return name;
}

std::string makeBanner(const Cache& cache)
{
    const std::string line =
        fmt::format("{}{} {} (compiled at {}) starting on {}", "", OVUtil::getExecutableName(),
                    BuildInfo::productVersion(), BuildInfo::buildTimeStamp(), localTimeText(cache.startTime(), "%c"));
    return fmt::format("\n{}\n\n", separator('/', '\\') + "\n" + line);
}

std::string makeClosingText()
{
    return fmt::format("\n{}\n", separator('\\', '/'));
}

void transferCachedRecords(Logging::SinkPtr& newSink, const Logging::SinkPtr& oldSink)
{
    if (auto* caching = dynamic_cast<CachingSink*>(oldSink.get())) {
        caching->replayInto(*newSink);
    }
}

} // namespace PythonFileLogger
