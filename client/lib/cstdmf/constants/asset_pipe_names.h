#pragma once

#include <string_view>

// Names of the asset server's pipes.
namespace AssetPipeNames {
inline constexpr std::u16string_view pipePrefix = u"\\\\.\\pipe\\";
inline constexpr std::u16string_view assetPipeline = u"AssetPipeline";
inline constexpr std::u16string_view command = u"Command";
inline constexpr std::u16string_view process = u"Process";
} // namespace AssetPipeNames
