#include "input/event_converter.h"

#include <cmath>

#include "cstdmf/log.h"

namespace os {
namespace {

constexpr uint16_t kButtonChanges = win32::RI_MOUSE_LEFT_BUTTON_DOWN | win32::RI_MOUSE_LEFT_BUTTON_UP |
                                    win32::RI_MOUSE_RIGHT_BUTTON_DOWN | win32::RI_MOUSE_RIGHT_BUTTON_UP |
                                    win32::RI_MOUSE_MIDDLE_BUTTON_DOWN | win32::RI_MOUSE_MIDDLE_BUTTON_UP;

uint16_t highWord(win32::WPARAM value)
{
    return static_cast<uint16_t>((value >> 16) & 0xFFFF);
}

} // namespace

std::optional<win32::LRESULT> EventConverter::handleWindowMessage(win32::HWND hwnd, uint32_t message,
                                                                  win32::WPARAM wParam, win32::LPARAM lParam)
{
    const Vector2 position = events_.cursorPosition();
    switch (message) {
    case win32::WM_KEYDOWN:
    case win32::WM_SYSKEYDOWN:
    case win32::WM_KEYUP:
    case win32::WM_SYSKEYUP: {
        const int32_t key = keyCodeForVirtualKey(static_cast<uint32_t>(wParam & 0xFFFF), lParam);
        if (key != 0) {
            const bool down = message == win32::WM_KEYDOWN || message == win32::WM_SYSKEYDOWN;
            events_.pushKeyEvent(key, 0, down ? 0 : -1, position, {}, false);
        }
        break;
    }
    case win32::WM_XBUTTONDOWN:
    case win32::WM_XBUTTONUP:
        events_.pushKeyEvent(highWord(wParam) == 1 ? EventSystem::kXButton1 : EventSystem::kXButton2, 0,
                             message == win32::WM_XBUTTONDOWN ? 0 : -1, position, {}, false);
        break;
    case win32::WM_CHAR:
    case win32::WM_SYSCHAR: {
        const char16_t unit = static_cast<char16_t>(wParam & 0xFFFF);
        events_.pushKeyEvent(0, 0, 0, position, std::u16string_view(&unit, 1), false);
        break;
    }
    case win32::WM_INPUT:
        if (pushRawEvent(hwnd, message, reinterpret_cast<win32::HRAWINPUT>(lParam))) {
            return 1;
        }
        break;
    case win32::WM_MOUSEMOVE:
        if (events_.autoMouse() && events_.inputActive() && context_.renderDeviceReady() &&
            context_.windowAcceptsInput()) {
            events_.updateCursorFromSystem(hwnd, context_.renderWidth(), context_.renderHeight());
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

bool EventConverter::buttonsIgnored(win32::HWND hwnd) const
{
    if (win32::IsWindowEnabled(hwnd) == 0) {
        return true;
    }
    // An overlay of another program (one that never activates) lies over
    // the cursor: the click is its own.
    const win32::HWND under =
        win32::ChildWindowFromPointEx(win32::GetDesktopWindow(), events_.cursorScreenPos(),
                                      win32::CWP_SKIPTRANSPARENT | win32::CWP_SKIPDISABLED | win32::CWP_SKIPINVISIBLE);
    return under != nullptr && under != hwnd && under != win32::GetDesktopWindow() &&
           (static_cast<uint32_t>(win32::GetWindowLongW(under, win32::GWL_EXSTYLE)) & win32::WS_EX_NOACTIVATE) != 0;
}

bool EventConverter::pushRawEvent(win32::HWND hwnd, uint32_t message, win32::HRAWINPUT rawInput)
{
    if (message != win32::WM_INPUT) {
        return false;
    }
    win32::UINT size = 0;
    if (win32::GetRawInputData(rawInput, win32::RID_INPUT, nullptr, &size, sizeof(win32::RAWINPUTHEADER)) != 0) {
        OV_LOG_TEXT(Logging::Level::Error, "Other",
                    "InputDevices::WM_INPUT: GetRawInputData failed to get buffer size.\n");
        return false;
    }
    if (size > kRawRecordSize) {
        OV_LOGF(Logging::Level::Error, "Other",
                "GetRawInputData needs size %d which is greater than sizeof(RAWINPUT)==%d\n.", static_cast<int>(size),
                static_cast<int>(kRawRecordSize));
        return false;
    }
    win32::RAWINPUT record;
    if (win32::GetRawInputData(rawInput, win32::RID_INPUT, &record, &size, sizeof(win32::RAWINPUTHEADER)) != size) {
        OV_LOGF(Logging::Level::Error, "Other",
                "InputDevices::WM_INPUT: GetRawInputData failed to get data (GetLastError: %d)\n",
                static_cast<int>(win32::GetLastError()));
        return false;
    }
    if (record.header.dwType != win32::RIM_TYPEMOUSE) {
        return false;
    }
    const win32::RAWMOUSE& mouse = record.mouse;
    const uint16_t buttons = mouse.usButtonFlags;
    const bool buttonsChanged = (buttons & kButtonChanges) != 0;
    if (buttons != 0 && context_.renderDeviceReady()) {
        events_.updateCursorFromSystem(hwnd, context_.renderWidth(), context_.renderHeight());
    }

    const Vector2 position = events_.cursorPosition();
    bool ignored = std::fabs(position.x) > 1.f || std::fabs(position.y) > 1.f;
    if (!ignored && buttonsChanged) {
        ignored = buttonsIgnored(hwnd);
    }
    int32_t wheel = 0;
    if (!ignored) {
        if ((buttons & win32::RI_MOUSE_WHEEL) != 0) {
            wheel = static_cast<int16_t>(mouse.usButtonData);
        }
        struct Change {
            uint16_t flag;
            int32_t key;
            int32_t state;
        };
        static constexpr Change changes[] = {
            {win32::RI_MOUSE_LEFT_BUTTON_UP, EventSystem::kLeftMouse, -1},
            {win32::RI_MOUSE_RIGHT_BUTTON_UP, EventSystem::kRightMouse, -1},
            {win32::RI_MOUSE_MIDDLE_BUTTON_UP, EventSystem::kMiddleMouse, -1},
            {win32::RI_MOUSE_LEFT_BUTTON_DOWN, EventSystem::kLeftMouse, 0},
            {win32::RI_MOUSE_RIGHT_BUTTON_DOWN, EventSystem::kRightMouse, 0},
            {win32::RI_MOUSE_MIDDLE_BUTTON_DOWN, EventSystem::kMiddleMouse, 0},
        };
        for (const Change& change : changes) {
            if ((buttons & change.flag) != 0) {
                events_.pushKeyEvent(change.key, 1, change.state, position, {}, false);
            }
        }
    }

    int32_t dx = 0;
    int32_t dy = 0;
    int32_t dz = 0;
    if (mouse.usFlags != win32::MOUSE_MOVE_RELATIVE) {
        const win32::POINT now{mouse.lLastX, mouse.lLastY};
        if (lastAbsolute_.has_value()) {
            dx = now.x - lastAbsolute_->x;
            dy = now.y - lastAbsolute_->y;
            if (dx == 0 && dy == 0) {
                return false;
            }
        }
        lastAbsolute_ = now;
    } else {
        dx = mouse.lLastX;
        dy = mouse.lLastY;
        dz = wheel;
        if (dx == 0 && dy == 0 && dz == 0) {
            return false;
        }
    }
    events_.pushMouseEvent(dx, dy, dz, position);
    return true;
}

bool subscribeOnRawMessages(win32::HWND hwnd)
{
    win32::RAWINPUTDEVICE device;
    device.usUsagePage = 1;
    device.usUsage = 2;
    device.dwFlags = 0;
    device.hwndTarget = hwnd;
    if (win32::RegisterRawInputDevices(&device, 1, sizeof(device)) == 0) {
        OV_LOGF(Logging::Level::Error, "Other", "Failed to register keyboard raw input device (GetLastError=%d).\n",
                static_cast<int>(win32::GetLastError()));
        return false;
    }
    return true;
}

} // namespace os
