#include "resmgr/prototype_packing.h"

#include <fmt/format.h>

#include "cstdmf/log.h"

namespace resmgr::packing {

std::string Error::report() const
{
    std::string text = message_ != nullptr ? message_ : "";
    text += '\n';
    for (const TrailEntry& entry : trail()) {
        if (entry.index == -1) {
            fmt::format_to(std::back_inserter(text), "\t-> {}::{}\n", entry.typeName, entry.fieldName);
        } else {
            fmt::format_to(std::back_inserter(text), "\t-> {}::{}[{}]\n", entry.typeName, entry.fieldName, entry.index);
        }
        if (text.size() >= kMaxReport)
            break;
    }
    if (text.size() > kMaxReport)
        text.resize(kMaxReport);
    return text;
}

bool detail::Occupancy::claim(const std::byte* start, uint64_t bytes)
{
    const std::byte* end = start + bytes;
    auto next = ranges_.lower_bound(start);
    const bool joinsNext = next != ranges_.end() && next->first == end;
    if (next != ranges_.end() && next->first < end)
        return false;
    if (next != ranges_.begin()) {
        const auto previous = std::prev(next);
        if (previous->second > start)
            return false;
        if (previous->second == start) {
            previous->second = joinsNext ? next->second : end;
            if (joinsNext)
                ranges_.erase(next);
            return true;
        }
    }
    if (joinsNext) {
        auto node = ranges_.extract(next);
        node.key() = start;
        ranges_.insert(std::move(node));
        return true;
    }
    ranges_.emplace_hint(next, start, end);
    return true;
}

bool logPackFailure(std::string_view typeName, const Error& error, bool sizing)
{
    if (sizing) {
        OV_LOGF(Logging::Level::Error, "Other", "Can't calculate %s prototypes' array size: %s",
                std::string(typeName).c_str(), error.report().c_str());
    } else {
        OV_LOGF(Logging::Level::Error, "Other", "Can't pack %s prototypes' array: %s", std::string(typeName).c_str(),
                error.report().c_str());
    }
    return false;
}

void logUnpackFailure(std::string_view typeName, const Error& error)
{
    OV_LOGF(Logging::Level::Error, "Other", "Can't unpack %s prototypes' array: %s", std::string(typeName).c_str(),
            error.report().c_str());
}

} // namespace resmgr::packing
