#pragma once

#include <string_view>

namespace ReplayNames {
inline constexpr std::string_view avatar = "Avatar";
inline constexpr std::string_view onArenaStateReceived = "onArenaStateReceived";
} // namespace ReplayNames
