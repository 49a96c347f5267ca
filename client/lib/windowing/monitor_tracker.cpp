#include "windowing/monitor_tracker.h"

#include <limits>

#include "cstdmf/log.h"
#include "windowing/win32_window.h"
#include "windowing/window_controller.h"

namespace OV::Windowing {
namespace {

struct Centre {
    int32_t x;
    int32_t y;
};

Centre centreOf(const Render::Rect& r)
{
    return {r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
}

int32_t rotationFor(uint32_t orientation)
{
    switch (orientation) {
    case win32::DMDO_DEFAULT:
        return 1;
    case win32::DMDO_90:
        return 2;
    case win32::DMDO_180:
        return 3;
    case win32::DMDO_270:
        return 4;
    default:
        return 0;
    }
}

} // namespace

int MonitorTracker::getMonitorIndexByRect(const Render::Rect& rect) const
{
    if (rect.isUndefined()) {
        return -1;
    }
    const Centre c = centreOf(rect);
    for (int i = 0; i < monitorCount(); ++i) {
        const Render::Rect& d = monitor(i).monitor;
        if (d.left <= c.x && c.x <= d.right && d.top <= c.y && c.y <= d.bottom) {
            return i;
        }
    }
    OV_LOG(Logging::Level::Info, "Other",
           "OV::Windowing::MonitorTracker::getMonitorIndexByRect: could not find monitor for supplied Render::Rect: "
           "({},{}):({},{}) [{}x{}]\n",
           rect.left, rect.top, rect.right, rect.bottom, rect.width(), rect.height());
    return -1;
}

int MonitorTracker::findNearestMonitorIndex(const Render::Rect& rect) const
{
    const Centre c = centreOf(rect);
    int best = -1;
    int32_t bestDistance = std::numeric_limits<int32_t>::max();
    for (int i = 0; i < monitorCount(); ++i) {
        const Centre m = centreOf(monitor(i).monitor);
        // 32-bit arithmetic as the rule has it, wrapped rather than undefined.
        const uint32_t dx = static_cast<uint32_t>(m.x) - static_cast<uint32_t>(c.x);
        const uint32_t dy = static_cast<uint32_t>(m.y) - static_cast<uint32_t>(c.y);
        const int32_t distance = static_cast<int32_t>(dx * dx + dy * dy);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int MonitorTracker::resolveMonitorIndex(int preferred, const Render::Rect& windowRect) const
{
    if (monitors_.empty()) {
        return 0;
    }
    if (preferred < 0) {
        return findNearestMonitorIndex(windowRect);
    }
    return std::min(preferred, monitorCount() - 1);
}

bool Win32MonitorTracker::refresh()
{
    bool anyChanged = false;
    for (ari::MonitorInfo& record : monitors_) {
        win32::MONITORINFOEXW info;
        info.cbSize = sizeof(info);
        if (win32::GetMonitorInfoW(static_cast<win32::HMONITOR>(record.handle), &info) == 0) {
            continue;
        }
        ari::MonitorInfo updated = record;
        updated.monitor = toRect(info.rcMonitor);
        updated.workArea = toRect(info.rcWork);
        updated.flags = static_cast<int32_t>(info.dwFlags);
        updated.deviceName = std::u16string(info.szDevice);
        win32::DEVMODEW mode;
        mode.dmSize = sizeof(mode);
        updated.rotation =
            win32::EnumDisplaySettingsW(updated.deviceName.c_str(), win32::ENUM_CURRENT_SETTINGS, &mode) != 0
                ? rotationFor(mode.dmDisplayOrientation)
                : 0;
        if (!(updated == record)) {
            record = std::move(updated);
            anyChanged = true;
        }
    }
    return anyChanged;
}

Render::Rect Win32MonitorTracker::centredClientRect(int index, int32_t width, int32_t height)
{
    if (!hasMonitor(index)) {
        return {};
    }
    const Render::Rect inset = controller_ != nullptr ? controller_->frameInsets(index) : Render::Rect{};
    const Render::Rect& w = monitor(index).workArea;
    Render::Rect r;
    r.left = w.left + (w.right - w.left - inset.right - inset.left - width) / 2;
    r.right = r.left + width;
    r.top = w.top + (w.bottom - w.top - inset.bottom - inset.top - height) / 2;
    r.bottom = r.top + height;
    return r;
}

int Win32MonitorTracker::getMonitorIndexByWindowPos(void* windowHandle)
{
    win32::RECT r;
    if (win32::GetWindowRect(static_cast<win32::HWND>(windowHandle), &r) != 1) {
        OV_LOG_TEXT(Logging::Level::Info, "Other",
                    "OV::Windowing::Win32MonitorTracker::getMonitorIndexByWindowPos: could not get current window "
                    "bounds\n");
        return -1;
    }
    return getMonitorIndexByRect(toRect(r));
}

Render::Rect Win32MonitorTracker::maximizedClientRect(int index, WindowFlags flags)
{
    if (!hasMonitor(index)) {
        return {};
    }
    const ari::MonitorInfo& record = monitor(index);
    const WindowStyle style = windowStyleForFlags(flags);
    Render::Rect inset;
    adjustClientRectForMonitorDpi(inset, style.style, style.exStyle, static_cast<win32::HMONITOR>(record.handle));
    const Render::Rect& w = record.workArea;
    return {w.left - inset.left, w.top - inset.top, w.right - inset.right, w.bottom - inset.bottom};
}

std::unique_ptr<MonitorTracker> createMonitorTracker(int platformType, WindowController* controller)
{
    if (platformType == 0 || platformType == 1) {
        return std::make_unique<Win32MonitorTracker>(controller);
    }
    return nullptr;
}

} // namespace OV::Windowing
