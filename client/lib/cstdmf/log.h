#pragma once

// The log front-end. Every part of the program logs through the one logger
// `Logging::appLogger()` ("APP") with the statements at the end of this file.
//
// The logger passes every record to its sinks; each sink filters by its own
// level (and the file sinks by category). Log calls hold the logger's lock
// shared for formatting and hand-over; changes of the sink list hold it
// exclusive. Code that runs under the lock (a sink's write or flush, the
// transfer function of replaceSink) must not log: the lock is not re-entrant.
// The logger adds no line break: texts that want one end with "\n".

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <fmt/printf.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/sink.h>

#include "cstdmf/internal/function_name.h"
#include "cstdmf/log_formatters.h"
#include "cstdmf/log_record.h"

namespace Logging {

using SinkPtr = std::shared_ptr<spdlog::sinks::sink>;
// Moves data from the old sink to the new one while no record can be logged.
using SinkTransfer = std::function<void(SinkPtr& newSink, const SinkPtr& oldSink)>;

inline constexpr const char* defaultPattern = "%^%Z %l: %*%v%$";

class Logger {
public:
    Logger(std::string name, std::string pattern, Level defaultSinkLevel);
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Pre-formatted text; `log` takes the lock, `logUnlocked` expects the
    // caller to hold it shared.
    void log(const SourceLocation& location, Level level, std::string_view text);
    void logUnlocked(const SourceLocation& location, Level level, std::string_view text);

    // Brace placeholders. A format fmt rejects throws fmt::format_error out
    // of the call and nothing is logged.
    template <typename... Args>
    void logFormat(const SourceLocation& location, Level level, std::string_view format, Args&&... args)
    {
        std::shared_lock lock(mutex_);
        logFormatUnlocked(location, level, format, std::forward<Args>(args)...);
    }

    template <typename... Args>
    void logFormatUnlocked(const SourceLocation& location, Level level, std::string_view format, Args&&... args)
    {
        if (!shouldLog(level)) {
            return;
        }
        fmt::basic_memory_buffer<char, 500> buffer;
        if constexpr (sizeof...(Args) == 1) {
            if (format == "{}") {
                fmt::format_to(std::back_inserter(buffer), "{}", std::forward<Args>(args)...);
                handOver(location, level, {buffer.data(), buffer.size()});
                return;
            }
        }
        fmt::vformat_to(std::back_inserter(buffer), fmt::string_view(format.data(), format.size()),
                        fmt::make_format_args(args...));
        handOver(location, level, {buffer.data(), buffer.size()});
    }

    // printf placeholders; always formats, then applies the level test.
    template <typename... Args>
    void logPrintf(const SourceLocation& location, Level level, std::string_view format, const Args&... args)
    {
        std::shared_lock lock(mutex_);
        const std::string text = fmt::sprintf(fmt::string_view(format.data(), format.size()), args...);
        if (shouldLog(level)) {
            handOver(location, level, text);
        }
    }

    // Logs pre-formatted text unless the lock cannot be had within `timeout`
    // (it is held exclusive, for instance by the thread that asks); answers
    // whether it logged. For the fatal path, which must not wait for ever.
    bool tryLog(const SourceLocation& location, Level level, std::string_view text, std::chrono::milliseconds timeout);

    // A formatter with the logger's flags registered and no pattern set yet.
    std::unique_ptr<spdlog::pattern_formatter> makeFormatter() const;
    // Level Off means the logger's default sink level; an empty pattern
    // means the logger's pattern.
    void configureSink(const SinkPtr& sink, Level level, const std::string& pattern) const;
    void addSink(SinkPtr sink, Level level = Level::Off, const std::string& pattern = {});
    // Puts `newSink` in the place of `oldSink`; false (and nothing attached)
    // when `oldSink` is not attached.
    bool replaceSink(const SinkPtr& oldSink, SinkPtr newSink, const SinkTransfer& transfer, const std::string& pattern);
    // Detaches the first element equal to `sink`.
    void removeSink(const SinkPtr& sink);
    // Flushes and detaches every sink; the logger stays usable with none.
    void dropSinks();

    std::vector<SinkPtr> sinks() const;

    // Whether a record of this level would reach a sink now; for callers
    // that would build costly text for a message no one takes.
    bool anySinkTakes(Level level) const;

    bool shouldLog(Level level) const { return static_cast<int32_t>(level) >= level_.load(std::memory_order_relaxed); }
    Level level() const { return static_cast<Level>(level_.load(std::memory_order_relaxed)); }
    void setLevel(Level level) { level_.store(static_cast<int32_t>(level), std::memory_order_relaxed); }
    Level flushLevel() const { return static_cast<Level>(flushLevel_.load(std::memory_order_relaxed)); }
    void setFlushLevel(Level level) { flushLevel_.store(static_cast<int32_t>(level), std::memory_order_relaxed); }
    Level defaultSinkLevel() const { return defaultSinkLevel_; }
    const std::string& name() const { return name_; }
    const std::string& pattern() const { return pattern_; }

    // The clock that stamps records and starts %Z; tests set their own
    // before they attach sinks.
    void setClock(Clock clock) { clock_.store(clock, std::memory_order_relaxed); }

    // For callers of logUnlocked / logFormatUnlocked.
    std::shared_timed_mutex& mutex() { return mutex_; }

private:
    void handOver(const SourceLocation& location, Level level, std::string_view text);

    std::string name_;
    std::vector<SinkPtr> sinks_;
    std::atomic<int32_t> level_;
    std::atomic<int32_t> flushLevel_;
    Level defaultSinkLevel_;
    std::string pattern_;
    std::atomic<Clock> clock_;
    mutable std::shared_timed_mutex mutex_;
};

// The program's logger "APP", made on first use. At exit its sinks are
// flushed and released; the object itself stays, so late log calls from
// other exit code reach no sink instead of a destroyed logger.
Logger& appLogger();

namespace internal {
constexpr const char* categoryOrOther(const char* category)
{
    return category != nullptr ? category : "Other";
}
} // namespace internal

} // namespace Logging

#define OV_DETAIL_LOG_LOCATION(var, category)                                                  \
    OV_DETAIL_FUNCTION_NAME(var##Function);                                                    \
    static constexpr ::Logging::SourceLocation var                                             \
    {                                                                                          \
        __FILE__, __LINE__, var##Function.text, ::Logging::internal::categoryOrOther(category) \
    }

// Brace form: OV_LOG(Logging::Level::Info, "Script", "x {}\n", 5)
#define OV_LOG(level, category, ...)                                         \
    do {                                                                     \
        OV_DETAIL_LOG_LOCATION(ovLogLocation, category);                     \
        ::Logging::appLogger().logFormat(ovLogLocation, level, __VA_ARGS__); \
    } while (0)

// printf form: OV_LOGF(Logging::Level::Warning, nullptr, "%s: %d\n", s, n)
#define OV_LOGF(level, category, ...)                                        \
    do {                                                                     \
        OV_DETAIL_LOG_LOCATION(ovLogLocation, category);                     \
        ::Logging::appLogger().logPrintf(ovLogLocation, level, __VA_ARGS__); \
    } while (0)

// Pre-formatted text, logged as it is.
#define OV_LOG_TEXT(level, category, text)                      \
    do {                                                        \
        OV_DETAIL_LOG_LOCATION(ovLogLocation, category);        \
        ::Logging::appLogger().log(ovLogLocation, level, text); \
    } while (0)
