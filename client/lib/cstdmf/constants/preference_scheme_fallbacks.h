#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace preferences {
class SchemeItem;

// The default a text item of the preference scheme is read with.
inline constexpr std::string_view emptyText = "";
// What a lookup of an absent namespace or child list hands out by reference.
inline const std::vector<std::shared_ptr<SchemeItem>> emptySchemeItems{};
} // namespace preferences
