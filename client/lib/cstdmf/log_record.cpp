#include "cstdmf/log_record.h"

#include <array>

namespace Logging {
namespace {

thread_local const Record* recordInHand = nullptr;

constexpr std::array<std::string_view, 10> levelNames = {"TRACE", "DEBUG",    "INFO", "NOTICE", "WARNING",
                                                         "ERROR", "CRITICAL", "HACK", "ASSET",  "OFF"};

spdlog::source_loc toLibraryLocation(const SourceLocation& location)
{
    if (location.fileName == nullptr) {
        return {};
    }
    return {location.fileName, location.line, location.functionName};
}

} // namespace

std::string_view levelName(Level level)
{
    const auto index = static_cast<size_t>(static_cast<int32_t>(level));
    return index < levelNames.size() ? levelNames[index] : std::string_view{};
}

Record::Record(std::string_view loggerName, Level level, TimePoint time, size_t threadId,
               const SourceLocation& location, std::string_view payload)
    : log_msg(time, toLibraryLocation(location), loggerName, toLibraryLevel(level), payload),
      category(location.category)
{
    log_msg::thread_id = threadId;
}

const char* categoryOf(const spdlog::details::log_msg& msg)
{
    return &msg == recordInHand ? recordInHand->category : nullptr;
}

HandOverScope::HandOverScope(const Record& record) : previous_(recordInHand)
{
    recordInHand = &record;
}

HandOverScope::~HandOverScope()
{
    recordInHand = previous_;
}

} // namespace Logging
