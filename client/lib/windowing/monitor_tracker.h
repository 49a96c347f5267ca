#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ari/device_interface.h"
#include "win32/win32.h"
#include "windowing/window.h"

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
    const ari::MonitorInfo& monitor(int index) const { return monitors_[static_cast<size_t>(index)]; }
    ari::MonitorInfo& monitor(int index) { return monitors_[static_cast<size_t>(index)]; }
    std::vector<ari::MonitorInfo>& monitors() { return monitors_; }

protected:
    std::vector<ari::MonitorInfo> monitors_;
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
