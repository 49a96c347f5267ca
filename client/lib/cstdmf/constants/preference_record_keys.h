#pragma once

#include <string_view>

// Section and item names of the stored preference records.
namespace PreferenceRecordKeys {
// The hardware record: detector results, scores and memory sizes.
inline constexpr std::string_view detector = "detector";
inline constexpr std::string_view hardware = "hardware";
inline constexpr std::string_view cpu = "CPU";
inline constexpr std::string_view gpu = "GPU";
inline constexpr std::string_view score = "score";
inline constexpr std::string_view memory = "memory";
inline constexpr std::string_view physical = "physical";
inline constexpr std::string_view virtualMemory = "virtual";
// The device record.
inline constexpr std::string_view device = "device";
inline constexpr std::string_view devicePreferences = "devicePreferences";
inline constexpr std::string_view guid = "guid";
inline constexpr std::string_view monitorIndex = "monitorIndex";
inline constexpr std::string_view userGamma = "userGamma";
inline constexpr std::string_view colorblindIntensity = "colorblindIntensity";
// Graphics preference locations.
inline constexpr std::string_view graphics = "graphics";
inline constexpr std::string_view graphicsPreferences = "graphicsPreferences";
inline constexpr std::string_view ussSettings = "ussSettings";
inline constexpr std::string_view scriptsUssSettings = "scriptsPreferences/ussSettings";
inline constexpr std::string_view graphicsPresetsPath = "system/data/graphics_settings_presets.xml";
// Sections of the data-center specifications.
inline constexpr std::string_view commandsSpecification = "commands";
inline constexpr std::string_view soundSpecification = "sound";
inline constexpr std::string_view uiSpecification = "ui";
inline constexpr std::string_view monitorSpecification = "monitor";
} // namespace PreferenceRecordKeys
