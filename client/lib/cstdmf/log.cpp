#include "cstdmf/log.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <spdlog/details/os.h>

#include "cstdmf/sink_failure.h"

namespace Logging {
namespace {

TimePoint systemNow()
{
    return std::chrono::system_clock::now();
}

void flushAll(const std::vector<SinkPtr>& sinks)
{
    for (const auto& sink : sinks) {
        try {
            sink->flush();
        } catch (const std::exception& error) {
            reportSinkFailure(error);
        }
    }
}

} // namespace

Logger::Logger(std::string name, std::string pattern, Level defaultSinkLevel)
    : name_(std::move(name)), level_(static_cast<int32_t>(defaultSinkLevel)),
      flushLevel_(static_cast<int32_t>(Level::Trace)), defaultSinkLevel_(defaultSinkLevel),
      pattern_(std::move(pattern)), clock_(&systemNow)
{
}

Logger::~Logger()
{
    dropSinks();
}

void Logger::log(const SourceLocation& location, Level level, std::string_view text)
{
    std::shared_lock lock(mutex_);
    logUnlocked(location, level, text);
}

void Logger::logUnlocked(const SourceLocation& location, Level level, std::string_view text)
{
    if (shouldLog(level)) {
        handOver(location, level, text);
    }
}

bool Logger::tryLog(const SourceLocation& location, Level level, std::string_view text,
                    std::chrono::milliseconds timeout)
{
    std::shared_lock lock(mutex_, timeout);
    if (!lock.owns_lock()) {
        return false;
    }
    logUnlocked(location, level, text);
    return true;
}

bool Logger::anySinkTakes(Level level) const
{
    if (!shouldLog(level)) {
        return false;
    }
    std::shared_lock lock(mutex_);
    return std::any_of(sinks_.begin(), sinks_.end(),
                       [library = toLibraryLevel(level)](const SinkPtr& sink) { return sink->should_log(library); });
}

void Logger::handOver(const SourceLocation& location, Level level, std::string_view text)
{
    const Record record(name_, level, clock_.load(std::memory_order_relaxed)(), spdlog::details::os::thread_id(),
                        location, text);
    const HandOverScope inHand(record);
    for (const auto& sink : sinks_) {
        if (sink->should_log(record.level)) {
            try {
                sink->log(record);
            } catch (const std::exception& error) {
                reportSinkFailure(error);
            }
        }
    }
    const auto flushAt = flushLevel_.load(std::memory_order_relaxed);
    if (static_cast<int32_t>(level) >= flushAt && level != Level::Off) {
        flushAll(sinks_);
    }
}

std::unique_ptr<spdlog::pattern_formatter> Logger::makeFormatter() const
{
    // An empty end of line: records are written exactly as formatted.
    auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::local, std::string());
    formatter->add_flag<CategoryFormatter>('*');
    formatter->add_flag<ElapsedTimeFormatter>('Z', clock_.load(std::memory_order_relaxed));
    formatter->add_flag<LevelNameFormatter>('l');
    return formatter;
}

void Logger::configureSink(const SinkPtr& sink, Level level, const std::string& pattern) const
{
    sink->set_level(toLibraryLevel(level == Level::Off ? defaultSinkLevel_ : level));
    auto formatter = makeFormatter();
    formatter->set_pattern(pattern.empty() ? pattern_ : pattern);
    sink->set_formatter(std::move(formatter));
}

void Logger::addSink(SinkPtr sink, Level level, const std::string& pattern)
{
    configureSink(sink, level, pattern);
    std::unique_lock lock(mutex_);
    sinks_.push_back(std::move(sink));
}

bool Logger::replaceSink(const SinkPtr& oldSink, SinkPtr newSink, const SinkTransfer& transfer,
                         const std::string& pattern)
{
    std::unique_lock lock(mutex_);
    const auto found = std::find(sinks_.begin(), sinks_.end(), oldSink);
    if (found == sinks_.end()) {
        return false;
    }
    configureSink(newSink, Level::Trace, pattern);
    if (transfer) {
        transfer(newSink, oldSink);
    }
    // The old sink dies (if this was its last owner) after the lock is gone.
    SinkPtr detached = std::exchange(*found, std::move(newSink));
    lock.unlock();
    return true;
}

void Logger::removeSink(const SinkPtr& sink)
{
    if (!sink) {
        return;
    }
    SinkPtr detached;
    std::unique_lock lock(mutex_);
    const auto found = std::find(sinks_.begin(), sinks_.end(), sink);
    if (found != sinks_.end()) {
        detached = std::move(*found);
        sinks_.erase(found);
    }
    lock.unlock();
}

void Logger::dropSinks()
{
    std::vector<SinkPtr> detached;
    {
        std::shared_lock lock(mutex_);
        flushAll(sinks_);
    }
    {
        std::unique_lock lock(mutex_);
        detached.swap(sinks_);
    }
    // Sinks are destroyed here, outside the lock: their destruction may log.
    detached.clear();
}

std::vector<SinkPtr> Logger::sinks() const
{
    std::shared_lock lock(mutex_);
    return sinks_;
}

Logger& appLogger()
{
    static Logger& logger = []() -> Logger& {
        auto* instance = new Logger("APP", defaultPattern, Level::Trace);
        std::atexit([] { appLogger().dropSinks(); });
        return *instance;
    }();
    return logger;
}

} // namespace Logging
