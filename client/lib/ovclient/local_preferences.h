#pragma once

// The user's local preferences as the start-up reads them. Until the
// preferences store exists they live in memory with their defaults and are
// never saved.

#include <climits>
#include <cstdint>

#include "resmgr/data_section.h"

namespace OV {

// The device section: where and how the window and the device start.
struct DevicePreferences {
    static constexpr int32_t kUnset = INT_MIN;

    int32_t windowMode = 0; // 0 windowed, 1 fullscreen, 2 borderless
    int32_t monitorIndex = 0;
    int32_t monitorIndexDefault = 0;
    float userGamma = 1.f;
    float colorblindIntensity = 0.f;
    int32_t windowedPositionX = kUnset;
    int32_t windowedPositionY = kUnset;
    int32_t windowedWidth = 1280;
    int32_t windowedHeight = 720;
    bool isWindowMaximized = false;
    bool waitVSync = true;
    bool tripleBuffering = true;
};

struct LocalPreferences {
    DevicePreferences device;
    int32_t graphicsPreset = 6; // USER
    int32_t maxFrameRate = 0;   // no limit
    float uiScale = 0.f;        // 0 or less: automatic
    bool skipVideo = false;     // no start-up video
    // The root section the scripts receive.
    DataSectionPtr root;

    // Writes the preferences file; false when it was not written.
    bool save();

    static LocalPreferences& instance();
};

} // namespace OV
