#include "windowing/window.h"

#include "win32/win32.h"

namespace OV::Windowing {

WindowStyle windowStyleForFlags(WindowFlags flags)
{
    WindowStyle result;
    if ((flags & Borderless) != 0) {
        result.style = win32::WS_POPUP | win32::WS_VISIBLE | win32::WS_CLIPSIBLINGS;
    } else {
        result.style = win32::WS_VISIBLE | win32::WS_CLIPSIBLINGS | win32::WS_CAPTION | win32::WS_SYSMENU;
    }
    if ((flags & (Borderless | FixedSize)) == 0) {
        result.style |= win32::WS_THICKFRAME | win32::WS_MINIMIZEBOX | win32::WS_MAXIMIZEBOX;
        result.exStyle = win32::WS_EX_WINDOWEDGE;
    }
    if ((flags & Minimized) != 0) {
        result.style |= win32::WS_MINIMIZE;
    }
    if ((flags & Maximized) != 0) {
        result.style |= win32::WS_MAXIMIZE;
    }
    if ((flags & Hidden) != 0) {
        result.style &= ~win32::WS_VISIBLE;
    }
    return result;
}

void Window::setFlags(WindowFlags newFlags)
{
    const WindowFlags old = flags;
    flags = newFlags;
    flagsChangedEvent.raise(*this, flagsChangeValue(newFlags, old));
}

} // namespace OV::Windowing
