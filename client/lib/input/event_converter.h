#pragma once

#include <cstdint>
#include <optional>

#include "input/event_system.h"
#include "win32/win32.h"

namespace os {

// What the input layer needs to know of the renderer and the window
// controller; the application shell supplies it.
class InputContext {
public:
    virtual ~InputContext() = default;
    // A render device exists and is usable.
    virtual bool renderDeviceReady() const = 0;
    // Size of the render surface, the base of normalised cursor positions.
    virtual int32_t renderWidth() const = 0;
    virtual int32_t renderHeight() const = 0;
    // The window controller is active and the session unlocked.
    virtual bool windowAcceptsInput() const = 0;
};

// Turns window messages and raw mouse records into queued events.
class EventConverter {
public:
    static constexpr uint32_t kRawRecordSize = sizeof(win32::RAWINPUT);

    EventConverter(EventSystem& events, const InputContext& context) : events_(events), context_(context) {}

    // The window procedure's conversion of one message; a value when the
    // message was consumed and the procedure must return it.
    std::optional<win32::LRESULT> handleWindowMessage(win32::HWND hwnd, uint32_t message, win32::WPARAM wParam,
                                                      win32::LPARAM lParam);

    // WM_INPUT: answers whether the record was consumed.
    bool pushRawEvent(win32::HWND hwnd, uint32_t message, win32::HRAWINPUT rawInput);

private:
    bool buttonsIgnored(win32::HWND hwnd) const;

    EventSystem& events_;
    const InputContext& context_;
    // The previous absolute mouse report; unset until the first.
    std::optional<win32::POINT> lastAbsolute_;
};

// Registers the generic mouse for raw input to the window; a failure is
// logged and start-up goes on without raw mouse input.
bool subscribeOnRawMessages(win32::HWND hwnd);

} // namespace os
