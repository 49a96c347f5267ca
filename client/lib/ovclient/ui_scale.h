#pragma once

// The scale of the interface (movies and HTML views): the automatic one from
// the screen and monitor size, and the one applied, which honours the
// player's `uiScale` preference when it fits the screen. Both answer quarter
// steps cut to two decimals.

#include <cstdint>

namespace OV {

struct ScreenMetrics {
    int32_t width = 0;
    int32_t height = 0;
    // Pixels per inch of the monitor; 0 when its density is unknown.
    uint32_t ppi = 0;
};

float autoUiScale(const ScreenMetrics& screen);
// `preference` 0 or less asks for the automatic scale.
float effectiveUiScale(const ScreenMetrics& screen, float preference);

// The same for the render device's back buffer and the stored preference.
float autoUiScale();
float effectiveUiScale();

} // namespace OV
