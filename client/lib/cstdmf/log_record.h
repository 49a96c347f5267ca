#pragma once

// The record the logger hands to its sinks: the library's record plus the
// category of the statement and our own level numbering.
//
// Sinks and formatters receive records as the library's `log_msg`. Only the
// logger (and the start-up cache when it replays) builds `Logging::Record`s,
// and it marks the record it is handing over in thread-local storage, so
// `categoryOf` can tell a record of ours from any other `log_msg` without
// reading past the end of one: a foreign record has no category.

#include <chrono>
#include <cstdint>
#include <string_view>

#include <spdlog/details/log_msg.h>

namespace Logging {

enum class Level : int32_t { Trace = 0, Debug, Info, Notice, Warning, Error, Critical, Hack, Asset, Off };

struct SourceLocation {
    const char* fileName;
    int32_t line;
    const char* functionName;
    const char* category; // null or empty: no category
};

using TimePoint = std::chrono::system_clock::time_point;

// The printed name of a level ("TRACE" ... "OFF"); empty outside 0..9.
std::string_view levelName(Level level);

constexpr spdlog::level::level_enum toLibraryLevel(Level level)
{
    // level_enum has a fixed underlying int, so 7..9 are valid values of it.
    return static_cast<spdlog::level::level_enum>(static_cast<int>(level));
}

constexpr Level levelOf(const spdlog::details::log_msg& msg)
{
    return static_cast<Level>(static_cast<int>(msg.level));
}

struct Record : spdlog::details::log_msg {
    Record(std::string_view loggerName, Level level, TimePoint time, size_t threadId, const SourceLocation& location,
           std::string_view payload);

    const char* category;
};

// The category of `msg` when it is the record being handed over on this
// thread, else null.
const char* categoryOf(const spdlog::details::log_msg& msg);

// Marks `record` as the one being handed over on this thread for its lifetime.
class HandOverScope {
public:
    explicit HandOverScope(const Record& record);
    ~HandOverScope();
    HandOverScope(const HandOverScope&) = delete;
    HandOverScope& operator=(const HandOverScope&) = delete;

private:
    const Record* previous_;
};

} // namespace Logging
