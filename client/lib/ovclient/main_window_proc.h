#pragma once

// The procedure of the main window: the quit logic first, then the window
// layer, the input converter and the few messages the client answers
// itself; everything else goes to the default procedure.

#include <cstdint>

#include "win32/win32.h"

namespace os {
class EventConverter;
}
namespace OV::Windowing {
class Win32Window;
class WindowController;
} // namespace OV::Windowing

namespace OV {

// What the procedure reads besides the application object; each may be
// null. Program entry fills them as it builds them.
struct MainWindowParts {
    Windowing::Win32Window* window = nullptr;
    Windowing::WindowController* controller = nullptr;
    os::EventConverter* converter = nullptr;
};
MainWindowParts& mainWindowParts();

// Set on WM_CREATE of the main window.
win32::HWND& mainWindowHandle();

// The private message that asks for the login dialog.
inline constexpr uint32_t WM_RECONNECT_DIALOG = win32::WM_USER + 201;

win32::LRESULT mainWindowProc(win32::HWND hwnd, uint32_t message, win32::WPARAM wParam, win32::LPARAM lParam);

} // namespace OV
