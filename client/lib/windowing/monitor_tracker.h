#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "win32/win32.h"
#include "windowing/window.h"

namespace ari {

// One monitor of the render device's outputs.
struct MonitorDesc {
    Render::Rect desktopRect;
    Render::Rect workArea;
    int32_t rotation = 0; // 1 normal, 2-4 rotated 90/180/270, 0 unspecified
    int32_t flags = 0;    // bit 0: primary
    std::u16string deviceName;
    win32::HMONITOR monitor = nullptr;

    bool operator==(const MonitorDesc&) const = default;
};

} // namespace ari

namespace OV::Windowing {

class WindowController;

// The monitors, in the render device's output order, and which of them a
// window or rectangle lies on. -1 means no monitor.
class MonitorTracker {
public:
    virtual ~MonitorTracker() = default;

    // Answers whether any record changed.
    virtual bool refresh() = 0;
    virtual Render::Rect centredClientRect(int index, int32_t width, int32_t height) = 0;
    virtual int getMonitorIndexByWindowPos(void* windowHandle) = 0;
    virtual Render::Rect maximizedClientRect(int index, WindowFlags flags) = 0;

    int getMonitorIndexByRect(const Render::Rect& rect) const;
    int findNearestMonitorIndex(const Render::Rect& rect) const;
    // The monitor a window state uses: its own when valid (clamped to the
    // list), else the one nearest the window.
    int resolveMonitorIndex(int preferred, const Render::Rect& windowRect) const;

    int monitorCount() const { return static_cast<int>(monitors_.size()); }
    bool hasMonitor(int index) const { return index >= 0 && index < monitorCount(); }
    const ari::MonitorDesc& monitor(int index) const { return monitors_[static_cast<size_t>(index)]; }
    ari::MonitorDesc& monitor(int index) { return monitors_[static_cast<size_t>(index)]; }
    std::vector<ari::MonitorDesc>& monitors() { return monitors_; }

protected:
    std::vector<ari::MonitorDesc> monitors_;
};

class Win32MonitorTracker final : public MonitorTracker {
public:
    explicit Win32MonitorTracker(WindowController* controller) : controller_(controller) {}

    bool refresh() override;
    Render::Rect centredClientRect(int index, int32_t width, int32_t height) override;
    int getMonitorIndexByWindowPos(void* windowHandle) override;
    Render::Rect maximizedClientRect(int index, WindowFlags flags) override;

private:
    WindowController* controller_;
};

// Platform types 0 and 1 get a Win32 tracker with an empty list.
std::unique_ptr<MonitorTracker> createMonitorTracker(int platformType, WindowController* controller);

} // namespace OV::Windowing
