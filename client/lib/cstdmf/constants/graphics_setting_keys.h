#pragma once

#include <string_view>

// Items of one graphics setting's entry in the preference scheme.
namespace GraphicsSettingKeys {
inline constexpr std::string_view key = "key";
inline constexpr std::string_view description = "description";
inline constexpr std::string_view localization = "localization";
inline constexpr std::string_view restartRequired = "restartRequired";
inline constexpr std::string_view delayed = "delayed";
inline constexpr std::string_view isSupported = "isSupported";
inline constexpr std::string_view emptyLabel = "";
} // namespace GraphicsSettingKeys
