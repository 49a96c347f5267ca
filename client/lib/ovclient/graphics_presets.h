#pragma once

// Graphics presets: named sets of one option per graphics setting, listed
// in "system/data/graphics_settings_presets.xml". The device start-up
// applies the preset the user chose last time before the device exists.

#include <cstdint>
#include <functional>
#include <string>

#include "resmgr/data_section.h"

namespace OV {

// Codes 0..5 are MAXIMUM ... MINIMUM; 6 (USER) is the user's own
// combination and has no entry in the presets file.
constexpr int32_t kUserPreset = 6;

// Any text but the six preset names gives 6.
int32_t presetCodeFromText(const std::string& text);
// Any code outside 0..5 gives "USER".
const char* presetText(int32_t code);

using PresetsOpener = std::function<DataSectionPtr()>;

// Selects the options of the first preset of that code (forced) and applies
// the queued ones; false for code 6, a missing file or no such preset.
// `open` replaces the resource read of the presets file (tests).
bool setPreferredPreset(int32_t code, const PresetsOpener& open = {});

} // namespace OV
