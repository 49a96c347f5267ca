#include "ovclient/main_window_proc.h"

#include "input/event_converter.h"
#include "ovapp/app.h"
#include "ovclient/client.h"
#include "ovclient/server_selection.h"
#include "windowing/win32_window.h"

namespace OV {
namespace {

// Messages and codes the window system stand-in does not name.
constexpr uint32_t kWmContextMenu = 0x007B;
constexpr uint32_t kWmNcHitTest = 0x0084;
// The scripts' reconnect request (WM_USER + 201).
constexpr uint32_t kWmReconnectDialog = 0x0400 + 201;
constexpr win32::WPARAM kVkF10 = 0x79;
constexpr win32::LRESULT kHtLeft = 10;
constexpr win32::LRESULT kHtBottomRight = 17;
constexpr win32::LRESULT kHtBorder = 18;

} // namespace

MainWindowParts& mainWindowParts()
{
    static MainWindowParts parts;
    return parts;
}

win32::HWND& mainWindowHandle()
{
    static win32::HWND handle = nullptr;
    return handle;
}

win32::LRESULT mainWindowProc(win32::HWND hwnd, uint32_t message, win32::WPARAM wParam, win32::LPARAM lParam)
{
    App* app = App::instance();
    if (message == win32::WM_CLOSE) {
        // The window is never destroyed here: the loop ends on quitForced,
        // or the scripts are asked first.
        if (app != nullptr) {
            if (!app->restartRequested && app->quitRequest() != nullptr) {
                app->quitRequest()->requestQuit();
            } else {
                app->quitForced.exchange(true);
            }
        }
        return 0;
    }
    if (app == nullptr) {
        return win32::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    const MainWindowParts& parts = mainWindowParts();
    if (parts.window != nullptr && parts.window->handleMessage(hwnd, message, wParam, lParam)) {
        return 0;
    }
    if (parts.converter != nullptr) {
        if (const auto handled = parts.converter->handleWindowMessage(hwnd, message, wParam, lParam)) {
            return *handled;
        }
    }
    switch (message) {
    case win32::WM_CREATE:
        mainWindowHandle() = hwnd;
        break;
    case win32::WM_DESTROY:
        app->quitForced.exchange(true);
        win32::PostQuitMessage(0);
        break;
    case kWmContextMenu:
        return 1;
    case kWmReconnectDialog:
        // The scripts' reconnect request: asked again, offline not offered.
        return selectServer(nullptr, "", true, false) ? 1 : 0;
    case kWmNcHitTest: {
        const win32::LRESULT hit = win32::DefWindowProcW(hwnd, message, wParam, lParam);
        // No resizing before the application is initialised.
        if (app->state == 0 && hit >= kHtLeft && hit <= kHtBottomRight) {
            return kHtBorder;
        }
        return hit;
    }
    case win32::WM_SYSKEYUP:
        // Alt and F10 alone never open the window menu.
        if (wParam == win32::VK_MENU || wParam == kVkF10) {
            return 1;
        }
        break;
    default:
        break;
    }
    return win32::DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace OV
