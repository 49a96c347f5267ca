#include "windowing/window_states.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>

#include "cstdmf/log.h"
#include "windowing/monitor_tracker.h"
#include "windowing/window_controller.h"

namespace OV::Windowing {
namespace {

constexpr std::array<EnumName, 3> kWindowModeNames{{
    {0, "WINDOWED"},
    {1, "EXCLUSIVE_FULLSCREEN"},
    {2, "BORDERLESS"},
}};
constexpr std::array<EnumName, 4> kBorderlessModeNames{{
    {0, "FULLSCREEN"},
    {1, "WINDOWED_FIXED_SIZE"},
    {2, "WINDOWED_UNCONSTRAINED"},
    {3, "WORKAREA_MAXIMIZED"},
}};
constexpr std::array<EnumName, 4> kFocusNames{{
    {0, "FOCUSED"},
    {1, "DEFOCUSING"},
    {2, "DEFOCUSED"},
    {3, "REFOCUSING"},
}};

Render::Rect centredIn(const Render::Rect& area, int32_t width, int32_t height)
{
    const int32_t left = area.left + (area.width() - width) / 2;
    const int32_t top = area.top + (area.height() - height) / 2;
    return {left, top, left + width, top + height};
}

void describeRect(TextBuffer& out, const Render::Rect& r)
{
    out.appendf("(%d,%d):(%d,%d) [%dx%d]", r.left, r.top, r.right, r.bottom, r.width(), r.height());
}

void minimiseWindow(Window& window)
{
    Render::Rect keep;
    window.applyWindowGeometry(keep, window.flags | Minimized, false);
}

} // namespace

std::span<const EnumName> windowModeNames()
{
    return kWindowModeNames;
}
std::span<const EnumName> borderlessModeNames()
{
    return kBorderlessModeNames;
}
std::span<const EnumName> fullscreenFocusNames()
{
    return kFocusNames;
}

std::string_view nameOf(std::span<const EnumName> table, int32_t value)
{
    for (const EnumName& entry : table) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return {};
}

std::optional<int32_t> valueOf(std::span<const EnumName> table, std::string_view name)
{
    for (const EnumName& entry : table) {
        if (entry.name == name) {
            return entry.value;
        }
    }
    return std::nullopt;
}

TextBuffer::TextBuffer(char* storage, size_t capacity) : storage_(storage), capacity_(capacity)
{
    if (capacity_ > 0) {
        storage_[0] = '\0';
    }
}

void TextBuffer::append(std::string_view text)
{
    if (capacity_ == 0) {
        return;
    }
    const size_t room = capacity_ - 1 - length_;
    const size_t count = std::min(room, text.size());
    std::copy_n(text.data(), count, storage_ + length_);
    length_ += count;
    storage_[length_] = '\0';
}

void TextBuffer::appendf(const char* format, ...)
{
    char piece[256];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(piece, sizeof(piece), format, args);
    va_end(args);
    if (written > 0) {
        append(std::string_view(piece, std::min<size_t>(static_cast<size_t>(written), sizeof(piece) - 1)));
    }
}

void WindowState::describeMonitor(TextBuffer& out) const
{
    if (monitorIndex >= 0) {
        out.appendf("monitor[%d] ", monitorIndex);
    }
}

// ---------------------------------------------------------------- windowed

WindowGeometry WindowedState::computeGeometry(WindowController& controller)
{
    MonitorTracker& tracker = controller.monitorTracker();
    const Window& window = controller.window();
    const SizeLimits& limits = window.sizeLimits;

    WindowGeometry geometry;
    geometry.mode = WindowMode::WINDOWED;
    const int m = tracker.resolveMonitorIndex(monitorIndex, window.clientRect);
    geometry.monitorIndex = m;
    geometry.flags = minimized ? WindowFlags{Minimized} : WindowFlags{0};
    if (maximized) {
        geometry.flags |= Maximized;
    }
    if (!tracker.hasMonitor(m)) {
        // No monitor is known yet: keep the window where it is.
        return geometry;
    }

    Render::Rect r = windowedRect;
    if (maximized) {
        r = tracker.maximizedClientRect(m, geometry.flags);
    }
    const bool recentre = monitorIndex < 0 || tracker.findNearestMonitorIndex(windowedRect) != m;
    if (r.isUndefined()) {
        int32_t width = limits.minWidth;
        if (limits.maxWidth != 0 && width > limits.maxWidth) {
            width = limits.maxWidth;
        }
        int32_t height = limits.minHeight;
        if (limits.maxHeight != 0 && height > limits.maxHeight) {
            height = limits.maxHeight;
        }
        const int32_t left = limits.maximizedX != kUnsetPosition && limits.maximizedX > 0 ? limits.maximizedX : 0;
        const int32_t top = limits.maximizedY != kUnsetPosition && limits.maximizedY > 0 ? limits.maximizedY : 0;
        r = {left, top, left + width, top + height};
    }
    if (recentre) {
        r = centredIn(tracker.monitor(m).workArea, r.width(), r.height());
    }
    if (tracker.getMonitorIndexByRect(r) == -1) {
        const int n = tracker.findNearestMonitorIndex(r);
        int32_t width = r.width();
        int32_t height = r.height();
        if (limits.minWidth != 0) {
            width = std::max(width, limits.minWidth);
        }
        if (limits.maxWidth != 0) {
            width = std::min(width, limits.maxWidth);
        }
        if (limits.minHeight != 0) {
            height = std::max(height, limits.minHeight);
        }
        if (limits.maxHeight != 0) {
            height = std::min(height, limits.maxHeight);
        }
        r = centredIn(tracker.monitor(n).workArea, width, height);
    }
    geometry.clientRect = r;
    return geometry;
}

void WindowedState::describe(TextBuffer& out, bool withModeName) const
{
    if (withModeName) {
        out.append("WINDOWED ");
    }
    out.append(maximized ? "[MAXIMIZED] " : (minimized ? "[MINIMIZED] " : "[RESTORED] "));
    describeMonitor(out);
    describeRect(out, windowedRect);
}

void WindowedState::onGeometryChanged(Window& window, const GeometryChange& change)
{
    if (change.final && (window.flags & (Maximized | Minimized)) == 0) {
        windowedRect = change.current;
    }
}

void WindowedState::onFlagsChanged(Window&, uint64_t change)
{
    const auto newFlags = static_cast<WindowFlags>(change >> 32);
    maximized = (newFlags & Maximized) != 0;
    minimized = (newFlags & Minimized) != 0;
}

// ---------------------------------------------------------------- borderless

bool BorderlessState::fixedSizePlacement(WindowController& controller, int m, Render::Rect& out) const
{
    const ari::MonitorInfo& monitor = controller.monitorTracker().monitor(m);
    const int32_t w = std::min(customRect.width(), monitor.monitor.width());
    const int32_t h = std::min(customRect.height(), monitor.monitor.height());
    const bool useWorkArea = monitor.workArea.width() >= w && monitor.workArea.height() >= h;
    out = centredIn(useWorkArea ? monitor.workArea : monitor.monitor, w, h);
    return useWorkArea;
}

WindowGeometry BorderlessState::computeGeometry(WindowController& controller)
{
    MonitorTracker& tracker = controller.monitorTracker();
    WindowGeometry geometry;
    geometry.mode = WindowMode::BORDERLESS;
    geometry.flags = Borderless | FixedSize;
    const int m = tracker.resolveMonitorIndex(monitorIndex, controller.window().clientRect);
    geometry.monitorIndex = m;
    if (!tracker.hasMonitor(m)) {
        return geometry;
    }
    switch (placement) {
    case BorderlessMode::FULLSCREEN:
        geometry.clientRect = tracker.monitor(m).monitor;
        break;
    case BorderlessMode::WINDOWED_FIXED_SIZE:
        fixedSizePlacement(controller, m, geometry.clientRect);
        break;
    case BorderlessMode::WINDOWED_UNCONSTRAINED:
        geometry.clientRect = customRect;
        break;
    case BorderlessMode::WORKAREA_MAXIMIZED:
        geometry.clientRect = tracker.monitor(m).workArea;
        break;
    }
    return geometry;
}

void BorderlessState::describe(TextBuffer& out, bool withModeName) const
{
    if (withModeName) {
        out.append("BORDERLESS ");
    }
    out.appendf("[%s] ", std::string(nameOf(borderlessModeNames(), static_cast<int32_t>(placement))).c_str());
    describeMonitor(out);
    describeRect(out, customRect);
}

// ---------------------------------------------------------------- fullscreen

WindowGeometry FullscreenState::computeGeometry(WindowController& controller)
{
    MonitorTracker& tracker = controller.monitorTracker();
    WindowGeometry geometry;
    geometry.mode = WindowMode::EXCLUSIVE_FULLSCREEN;
    geometry.flags = Borderless | FixedSize;
    const int m = tracker.resolveMonitorIndex(monitorIndex, controller.window().clientRect);
    geometry.monitorIndex = m;
    const SwapChainInterface* swapChain = controller.swapChain();
    const int source = swapChain != nullptr && swapChain->isDeviceReady() ? swapChain->currentOutputIndex() : m;
    if (!tracker.hasMonitor(source)) {
        return geometry;
    }
    Render::Rect r = tracker.monitor(source).monitor;
    if (width > 0 || height > 0) {
        r = {r.left, r.top, r.left + width, r.top + height};
    }
    geometry.clientRect = r;
    return geometry;
}

void FullscreenState::describe(TextBuffer& out, bool withModeName) const
{
    if (withModeName) {
        out.append("EXCLUSIVE_FULLSCREEN");
    }
    out.appendf("[%s] ", std::string(nameOf(fullscreenFocusNames(), static_cast<int32_t>(focus))).c_str());
    describeMonitor(out);
    out.appendf("[%dx%d]", width, height);
}

void FullscreenState::onLeave(WindowController& controller, WindowState& next)
{
    if (next.mode() != WindowMode::EXCLUSIVE_FULLSCREEN) {
        focus = FullscreenFocusState::FOCUSED;
        controller.setRestoreDisplay(true);
    }
}

void FullscreenState::onActivation(Window&, bool active, bool minimized)
{
    if (busy) {
        return;
    }
    if (active && !minimized) {
        if (focus != FullscreenFocusState::FOCUSED) {
            focus = FullscreenFocusState::REFOCUSING;
        }
    } else if (focus != FullscreenFocusState::DEFOCUSED) {
        focus = FullscreenFocusState::DEFOCUSING;
    }
}

void FullscreenState::onFrameStarted(WindowController& controller, bool changeApplied)
{
    const bool refocusing = focus == FullscreenFocusState::REFOCUSING;
    if ((!refocusing && focus != FullscreenFocusState::DEFOCUSING) || changeApplied || busy) {
        return;
    }
    Window& window = controller.window();
    const FullscreenFocusState next = refocusing ? FullscreenFocusState::FOCUSED : FullscreenFocusState::DEFOCUSED;
    if (refocusing) {
        Render::Rect keep;
        window.applyWindowGeometry(keep, window.flags & ~static_cast<WindowFlags>(Minimized), false);
    }
    SwapChainInterface* swapChain = controller.swapChain();
    if (swapChain != nullptr && swapChain->isDirect3D11()) {
        busy = true;
        if (!swapChain->setExclusivePresentation(refocusing)) {
            OV_LOG_TEXT(Logging::Level::Error, "Other",
                        "OV::Windowing::FullscreenState::onFrameStarted: failed to perform exclusive fullscreen "
                        "refocus... defocusing!\n");
            minimiseWindow(window);
            controller.setRestoreDisplay(true);
            focus = FullscreenFocusState::DEFOCUSED;
            busy = false;
            return;
        }
        busy = false;
    }
    if (focus == FullscreenFocusState::DEFOCUSING) {
        minimiseWindow(window);
        controller.setRestoreDisplay(true);
    }
    focus = next;
}

} // namespace OV::Windowing
