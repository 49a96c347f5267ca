#pragma once

#include <cstdint>
#include <string_view>

#include "windowing/event_source.h"
#include "windowing/rect.h"

namespace OV::Windowing {

using WindowFlags = uint32_t;
enum WindowFlagBits : WindowFlags {
    Hidden = 1,
    Maximized = 2,
    Minimized = 4,
    Borderless = 8,
    FixedSize = 16,
};

inline constexpr int32_t kUnsetPosition = -32000;

// Limits for interactive sizing; sizes in client pixels, 0 = no limit.
struct SizeLimits {
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
    int32_t maximizedX = kUnsetPosition;
    int32_t maximizedY = kUnsetPosition;
    uint32_t enabled = 1;

    bool allUnset() const
    {
        return minWidth == 0 && minHeight == 0 && maxWidth == 0 && maxHeight == 0 && maximizedX == kUnsetPosition &&
               maximizedY == kUnsetPosition;
    }
};

struct DpiInfo {
    float scale = 1.0f; // effective DPI / 96
    int32_t rawDpi = 0; // 0 when unknown
};

struct GeometryChange {
    Render::Rect previous;
    Render::Rect current;
    bool final = false; // false while the user drags or sizes the window
};

struct Activation {
    uint8_t active = 0;
    uint8_t minimized = 0;
};

// The window style and extended style for a set of flags.
struct WindowStyle {
    uint32_t style = 0;
    uint32_t exStyle = 0;
};
WindowStyle windowStyleForFlags(WindowFlags flags);

// The client's one top-level window as the engine sees it.
class Window {
public:
    virtual ~Window() = default;

    virtual void* handle() const = 0;
    // Picks up moves, resizes and minimising; answers whether a size/move
    // loop runs.
    virtual bool pollGeometry() = 0;
    virtual bool setTitle(std::u16string_view title) = 0;
    // Makes the window match a client rectangle on screen and flags; the
    // undefined rectangle means the tracked one and is replaced by it.
    virtual void applyWindowGeometry(Render::Rect& clientRect, WindowFlags flags, bool force) = 0;
    virtual void clearToBlack() = 0;
    virtual void bringToForeground() = 0;
    virtual bool isValid() const = 0;
    virtual void setHandle(void* handle) = 0;
    virtual void destroyHandle() = 0;
    virtual int platformType() const = 0;
    virtual DpiInfo dpiInfo() const = 0;

    // Stores the flags and raises flagsChangedEvent, even when unchanged.
    void setFlags(WindowFlags newFlags);

    Render::Rect clientRect;
    SizeLimits sizeLimits;
    WindowFlags flags = Hidden;

    EventSource<Window, uint8_t> createdEvent;
    EventSource<Window, uint64_t> flagsChangedEvent; // new << 32 | old
    EventSource<Window, Activation> activationEvent;
    EventSource<Window, bool> sessionLockEvent;
    EventSource<Window, uint8_t> paintEvent;
    EventSource<Window, GeometryChange> geometryChangedEvent;
    EventSource<Window, bool> focusEvent;
    EventSource<Window, uint8_t> displayChangeEvent;
    EventSource<Window, uint8_t> workAreaChangeEvent;
    EventSource<Window, uint64_t> sizeMoveTimerEvent;
    EventSource<Window, uint8_t> enterSizeMoveEvent;
    EventSource<Window, DpiInfo> dpiChangeEvent;
};

inline uint64_t flagsChangeValue(WindowFlags newFlags, WindowFlags oldFlags)
{
    return static_cast<uint64_t>(newFlags) << 32 | oldFlags;
}

} // namespace OV::Windowing
