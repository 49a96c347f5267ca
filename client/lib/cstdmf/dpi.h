#pragma once

#include <cstdint>

namespace OVUtil {

// Handles of the window system's windows and monitors.
using WindowHandle = void*;
using MonitorHandle = void*;

struct WindowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The per-monitor DPI functions of newer window systems, each null where the
// system lacks it; callers test each one and fall back to the older calls.
struct DpiFunctions {
    bool (*adjustWindowRectExForDpi)(WindowRect* rect, uint32_t style, bool hasMenu, uint32_t extendedStyle,
                                     uint32_t dpi) = nullptr;
    uint32_t (*getDpiForWindow)(WindowHandle window) = nullptr;
    // The effective DPI (type 0) of a monitor; 0 on success.
    int32_t (*getDpiForMonitor)(MonitorHandle monitor, int32_t type, uint32_t* dpiX, uint32_t* dpiY) = nullptr;
    bool (*systemParametersInfoForDpi)(uint32_t action, uint32_t parameter, void* value, uint32_t update,
                                       uint32_t dpi) = nullptr;
};

// The process-wide table, filled on the first call; safe from any thread. No
// window system here offers these functions, so every entry is null.
const DpiFunctions* dpiFunctions();

// The DPI of a window: the window system's answer when it has a DPI function,
// else the classic 96.
uint32_t getDpiForWindow(WindowHandle window, const DpiFunctions& functions = *dpiFunctions());

} // namespace OVUtil
