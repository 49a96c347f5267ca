#include "windowing/win32_window.h"

#include <algorithm>

#include "cstdmf/log.h"

namespace OV::Windowing {
namespace {

constexpr uint32_t kDefaultDpi = 96;

bool adjustAtDpi(Render::Rect& rect, uint32_t style, uint32_t exStyle, uint32_t dpi)
{
    const win32::DpiFunctions functions = win32::dpiFunctions();
    win32::RECT r = toRECT(rect);
    const win32::BOOL ok = functions.adjustWindowRectExForDpi != nullptr
                               ? functions.adjustWindowRectExForDpi(&r, style, 0, exStyle, dpi)
                               : win32::AdjustWindowRectEx(&r, style, 0, exStyle);
    rect = toRect(r);
    return ok == 1;
}

// The x value of GetDpiForMonitor, 0 when the function is missing or fails.
uint32_t monitorDpi(win32::HMONITOR monitor, int type)
{
    const win32::DpiFunctions functions = win32::dpiFunctions();
    uint32_t x = 0;
    uint32_t y = 0;
    if (functions.getDpiForMonitor == nullptr || functions.getDpiForMonitor(monitor, type, &x, &y) != win32::S_OK) {
        return 0;
    }
    return x;
}

win32::HBRUSH blackBrush()
{
    static const win32::HBRUSH brush = win32::CreateSolidBrush(0);
    return brush;
}

} // namespace

bool adjustClientRectForMonitorDpi(Render::Rect& rect, uint32_t style, uint32_t exStyle, win32::HMONITOR monitor)
{
    return adjustAtDpi(rect, style, exStyle, monitorDpi(monitor, win32::MDT_EFFECTIVE_DPI));
}

bool adjustClientRectForWindowDpi(Render::Rect& rect, uint32_t style, uint32_t exStyle, win32::HWND hwnd)
{
    const win32::DpiFunctions functions = win32::dpiFunctions();
    uint32_t dpi = kDefaultDpi;
    if (functions.getDpiForWindow != nullptr) {
        dpi = functions.getDpiForWindow(hwnd);
    } else if (functions.getDpiForMonitor != nullptr) {
        dpi = monitorDpi(win32::MonitorFromWindow(hwnd, win32::MONITOR_DEFAULTTONEAREST), win32::MDT_EFFECTIVE_DPI);
    }
    return adjustAtDpi(rect, style, exStyle, dpi);
}

Render::Rect clientAreaOnScreen(win32::HWND hwnd)
{
    win32::POINT origin{0, 0};
    win32::ClientToScreen(hwnd, &origin);
    win32::RECT client;
    win32::GetClientRect(hwnd, &client);
    return {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

void fillMinMaxInfo(const SizeLimits& limits, win32::HWND hwnd, win32::MINMAXINFO& info)
{
    if (limits.enabled == 0 || limits.allUnset()) {
        return;
    }
    const uint32_t style = static_cast<uint32_t>(win32::GetWindowLongW(hwnd, win32::GWL_STYLE));
    const uint32_t exStyle = static_cast<uint32_t>(win32::GetWindowLongW(hwnd, win32::GWL_EXSTYLE));
    int32_t minW = std::max(limits.minWidth, 0);
    if (limits.maxWidth != 0 && limits.maxWidth < minW) {
        minW = limits.maxWidth;
    }
    int32_t minH = std::max(limits.minHeight, 0);
    if (limits.maxHeight != 0 && limits.maxHeight < minH) {
        minH = limits.maxHeight;
    }
    const int32_t x = std::max(limits.maximizedX, 0);
    const int32_t y = std::max(limits.maximizedY, 0);

    Render::Rect minRect{x, y, x + minW, y + minH};
    adjustClientRectForWindowDpi(minRect, style, exStyle, hwnd);
    if (minW != 0) {
        info.ptMinTrackSize.x = minRect.width();
    }
    if (minH != 0) {
        info.ptMinTrackSize.y = minRect.height();
    }
    Render::Rect maxRect{x, y, x + (limits.maxWidth != 0 ? limits.maxWidth : minW),
                         y + (limits.maxHeight != 0 ? limits.maxHeight : minH)};
    adjustClientRectForWindowDpi(maxRect, style, exStyle, hwnd);
    if (limits.maxWidth != 0) {
        info.ptMaxTrackSize.x = maxRect.width();
    }
    if (limits.maxHeight != 0) {
        info.ptMaxTrackSize.y = maxRect.height();
    }
    if (limits.maximizedX != kUnsetPosition) {
        info.ptMaxPosition.x = x;
    }
    if (limits.maximizedY != kUnsetPosition) {
        info.ptMaxPosition.y = y;
    }
}

bool Win32Window::pollGeometry()
{
    const Render::Rect read = clientAreaOnScreen(hwnd_);
    if (win32::IsIconic(hwnd_) != 0) {
        if ((flags & Minimized) == 0) {
            setFlags(flags | Minimized);
            activationEvent.raise(*this, Activation{0, 1});
        }
    } else {
        const Render::Rect reference = inSizeMove_ ? sizeMoveStartRect_ : clientRect;
        if (!(read == reference && inSizeMove_ == lastReportedSizeMove_)) {
            clientRect = read;
            geometryChangedEvent.raise(*this, GeometryChange{reference, read, !inSizeMove_});
        }
    }
    lastReportedSizeMove_ = inSizeMove_;
    return inSizeMove_;
}

bool Win32Window::setTitle(std::u16string_view title)
{
    return win32::SetWindowTextW(hwnd_, title) == 1;
}

void Win32Window::applyWindowGeometry(Render::Rect& requested, WindowFlags newFlags, bool force)
{
    applying_ = true;
    const bool wasUndefined = requested.isUndefined();
    if (wasUndefined) {
        requested = clientRect;
    }
    const WindowFlags current = flags;
    bool styleChange = force || newFlags != current;
    bool geometryChange = force || !(requested == clientRect);

    const bool becomingVisible = (newFlags & Hidden) == 0 && (current & Hidden) != 0;
    const bool becomingHidden = (newFlags & Hidden) != 0 && (current & Hidden) == 0;
    const bool minMaxChange = ((newFlags ^ current) & (Maximized | Minimized)) != 0;
    const bool showMaximized = becomingVisible && (newFlags & Maximized) != 0;
    const bool toMinimize = (newFlags & Minimized) != 0 && current != Minimized;
    const bool classChange = ((newFlags ^ current) & ~static_cast<WindowFlags>(Hidden | Maximized | Minimized)) != 0;

    const WindowStyle style = windowStyleForFlags(newFlags);
    if (!styleChange) {
        styleChange = static_cast<uint32_t>(win32::GetWindowLongW(hwnd_, win32::GWL_STYLE)) != style.style ||
                      static_cast<uint32_t>(win32::GetWindowLongW(hwnd_, win32::GWL_EXSTYLE)) != style.exStyle;
    }
    if (!geometryChange) {
        const Render::Rect real = clientAreaOnScreen(hwnd_);
        const bool realEmpty = real.left == real.right && real.top == real.bottom;
        if (!(real == requested) && !realEmpty) {
            if (!wasUndefined) {
                OV_LOG_TEXT(Logging::Level::Error, "Other",
                            "OV::Windowing::Win32Window::applyWindowGeometry: tracked client area mismatch");
            }
            geometryChange = true;
        }
    }

    uint32_t swp = 0;
    if (styleChange && classChange) {
        win32::SetWindowLongW(hwnd_, win32::GWL_STYLE, static_cast<int32_t>(style.style));
        setFlags(newFlags);
        swp = win32::SWP_FRAMECHANGED;
    }
    if (becomingVisible && !toMinimize) {
        swp |= win32::SWP_SHOWWINDOW;
    }
    if ((geometryChange || styleChange || showMaximized) && !toMinimize) {
        if (!geometryChange && !showMaximized) {
            swp |= win32::SWP_NOSIZE | win32::SWP_NOMOVE;
        }
        Render::Rect outer = requested;
        adjustClientRectForWindowDpi(outer, style.style, style.exStyle, hwnd_);
        win32::SetWindowPos(hwnd_, win32::HWND_NOTOPMOST, outer.left, outer.top, outer.width(), outer.height(), swp);
    }
    if (minMaxChange || becomingVisible || becomingHidden) {
        if (!shown_) {
            win32::ShowWindow(hwnd_, showCommand_);
            dpiChangeEvent.raise(*this, dpiInfo());
            shown_ = true;
        }
        if ((newFlags & (Maximized | Minimized)) != 0) {
            win32::SendMessageW(hwnd_, win32::WM_SYSCOMMAND,
                                (newFlags & Maximized) != 0 ? win32::SC_MAXIMIZE : win32::SC_MINIMIZE, 0);
        } else {
            win32::ShowWindow(hwnd_, (newFlags & Hidden) != 0 ? win32::SW_HIDE : win32::SW_SHOWNORMAL);
        }
    }
    applying_ = false;
}

void Win32Window::clearToBlack()
{
    win32::RECT client;
    win32::GetClientRect(hwnd_, &client);
    const win32::HDC dc = win32::GetDC(hwnd_);
    win32::FillRect(dc, &client, blackBrush());
    win32::ReleaseDC(hwnd_, dc);
}

void Win32Window::bringToForeground()
{
    if (hwnd_ != nullptr && win32::GetForegroundWindow() != hwnd_) {
        forceForeground();
    }
}

bool Win32Window::isValid() const
{
    return hwnd_ != nullptr && win32::IsWindow(hwnd_) == 1;
}

void Win32Window::destroyHandle()
{
    if (hwnd_ != nullptr) {
        win32::DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }
}

DpiInfo Win32Window::dpiInfo() const
{
    DpiInfo info;
    const win32::HMONITOR monitor = win32::MonitorFromWindow(hwnd_, win32::MONITOR_DEFAULTTONEAREST);
    if (win32::dpiFunctions().getDpiForMonitor != nullptr) {
        info.rawDpi = static_cast<int32_t>(monitorDpi(monitor, win32::MDT_RAW_DPI));
        const uint32_t effective = monitorDpi(monitor, win32::MDT_EFFECTIVE_DPI);
        if (effective != 0) {
            info.scale = static_cast<float>(effective) / 96.0f;
        }
    }
    return info;
}

void Win32Window::forceForeground()
{
    if (hwnd_ == nullptr) {
        return;
    }
    const win32::HWND foreground = win32::GetForegroundWindow();
    if (foreground == hwnd_) {
        return;
    }
    const win32::DWORD own = win32::GetCurrentThreadId();
    const win32::DWORD foregroundThread = win32::GetWindowThreadProcessId(foreground, nullptr);
    if (foregroundThread == own) {
        win32::SetForegroundWindow(hwnd_);
    } else if (win32::AttachThreadInput(own, foregroundThread, 1) != 0) {
        win32::BringWindowToTop(hwnd_);
        win32::SetForegroundWindow(hwnd_);
        win32::AttachThreadInput(own, foregroundThread, 0);
    }
    win32::ShowWindow(hwnd_, win32::IsIconic(hwnd_) != 0 ? win32::SW_RESTORE : win32::SW_SHOW);

    const win32::HMONITOR monitor = win32::MonitorFromWindow(hwnd_, win32::MONITOR_DEFAULTTONULL);
    win32::MONITORINFOEXW info;
    info.cbSize = sizeof(info);
    win32::POINT cursor;
    if (monitor == nullptr || win32::GetMonitorInfoW(monitor, &info) == 0 || win32::GetCursorPos(&cursor) == 0) {
        return;
    }
    const win32::HMONITOR cursorMonitor = win32::MonitorFromPoint(cursor, win32::MONITOR_DEFAULTTONULL);
    if (cursorMonitor != nullptr && cursorMonitor != monitor) {
        const win32::RECT& r = info.rcMonitor;
        win32::SetCursorPos(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2);
    }
}

void Win32Window::handleSize(win32::WPARAM kind, win32::LPARAM lParam)
{
    const uint8_t restoredSize = lParam == 0 ? 1 : 0;
    switch (kind) {
    case win32::SIZE_RESTORED:
        setFlags(flags & ~static_cast<WindowFlags>(Maximized | Minimized));
        activationEvent.raise(*this, Activation{1, restoredSize});
        break;
    case win32::SIZE_MINIMIZED:
        setFlags(flags | Minimized);
        activationEvent.raise(*this, Activation{1, 1});
        break;
    case win32::SIZE_MAXIMIZED:
        setFlags((flags | Maximized) & ~static_cast<WindowFlags>(Minimized));
        activationEvent.raise(*this, Activation{1, restoredSize});
        break;
    default:
        setFlags(flags);
        activationEvent.raise(*this, Activation{static_cast<uint8_t>(kind != win32::SIZE_MAXHIDE), restoredSize});
        break;
    }
}

bool Win32Window::handleMessage(win32::HWND hwnd, uint32_t message, win32::WPARAM& wParam, win32::LPARAM& lParam)
{
    switch (message) {
    case win32::WM_SIZE:
        handleSize(wParam, lParam);
        break;
    case win32::WM_ACTIVATE: {
        const uint16_t low = static_cast<uint16_t>(wParam & 0xFFFF);
        const uint16_t high = static_cast<uint16_t>((wParam >> 16) & 0xFFFF);
        activationEvent.raise(*this, Activation{static_cast<uint8_t>(low != 0), static_cast<uint8_t>(high != 0)});
        if (low == win32::WA_INACTIVE) {
            focusEvent.raise(*this, false);
        }
        break;
    }
    case win32::WM_SETFOCUS:
        focusEvent.raise(*this, true);
        break;
    case win32::WM_KILLFOCUS:
        focusEvent.raise(*this, false);
        break;
    case win32::WM_PAINT:
        paintEvent.raise(*this, 0);
        break;
    case win32::WM_SHOWWINDOW:
        setFlags(wParam == 1 ? flags & ~static_cast<WindowFlags>(Hidden) : flags | Hidden);
        break;
    case win32::WM_SETTINGCHANGE:
        if (wParam == win32::SPI_SETWORKAREA) {
            workAreaChangeEvent.raise(*this, 0);
        }
        break;
    case win32::WM_GETMINMAXINFO:
        if (lParam != 0) {
            fillMinMaxInfo(sizeLimits, hwnd, *reinterpret_cast<win32::MINMAXINFO*>(lParam));
        }
        break;
    case win32::WM_DISPLAYCHANGE:
        displayChangeEvent.raise(*this, 0);
        break;
    case win32::WM_TIMER:
        if (inSizeMove_) {
            sizeMoveTimerEvent.raise(*this, wParam);
        }
        break;
    case win32::WM_LBUTTONDOWN:
        win32::SetFocus(hwnd);
        break;
    case win32::WM_ENTERSIZEMOVE:
        inSizeMove_ = true;
        sizeMoveStartRect_ = clientAreaOnScreen(hwnd);
        focusEvent.raise(*this, false);
        enterSizeMoveEvent.raise(*this, 0);
        break;
    case win32::WM_EXITSIZEMOVE:
    case win32::WM_CAPTURECHANGED:
        if (inSizeMove_) {
            inSizeMove_ = false;
            focusEvent.raise(*this, true);
        }
        break;
    case win32::WM_WTSSESSION_CHANGE:
        if (wParam == win32::WTS_SESSION_LOCK) {
            sessionLockEvent.raise(*this, true);
        } else if (wParam == win32::WTS_SESSION_UNLOCK) {
            sessionLockEvent.raise(*this, false);
        }
        break;
    case win32::WM_DPICHANGED: {
        if (lParam != 0) {
            const auto* suggested = reinterpret_cast<const win32::RECT*>(lParam);
            win32::SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                                suggested->bottom - suggested->top, win32::SWP_NOZORDER | win32::SWP_NOACTIVATE);
        }
        DpiInfo info;
        info.scale = static_cast<float>((wParam >> 16) & 0xFFFF) / 96.0f;
        info.rawDpi = static_cast<int32_t>(
            monitorDpi(win32::MonitorFromWindow(hwnd, win32::MONITOR_DEFAULTTONEAREST), win32::MDT_RAW_DPI));
        dpiChangeEvent.raise(*this, info);
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace OV::Windowing
