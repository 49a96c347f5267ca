#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "windowing/swap_chain_interface.h"
#include "windowing/window.h"

namespace OV::Windowing {

class WindowController;

enum class BorderlessMode : int32_t {
    FULLSCREEN = 0,
    WINDOWED_FIXED_SIZE = 1,
    WINDOWED_UNCONSTRAINED = 2,
    WORKAREA_MAXIMIZED = 3,
};

enum class FullscreenFocusState : int32_t {
    FOCUSED = 0,
    DEFOCUSING = 1,
    DEFOCUSED = 2,
    REFOCUSING = 3,
};

// (value, name) tables for diagnostics and for the preferences, which read
// and write modes by these names.
struct EnumName {
    int32_t value;
    std::string_view name;
};
std::span<const EnumName> windowModeNames();
std::span<const EnumName> borderlessModeNames();
std::span<const EnumName> fullscreenFocusNames();
// The name of a value, "" when the table has none; the value of a name.
std::string_view nameOf(std::span<const EnumName> table, int32_t value);
std::optional<int32_t> valueOf(std::span<const EnumName> table, std::string_view name);

struct WindowGeometry {
    Render::Rect clientRect; // undefined: keep the current one
    WindowMode mode = WindowMode::WINDOWED;
    WindowFlags flags = 0;
    int monitorIndex = 0;
};

// Appends to a fixed character buffer; the text stays zero-terminated and
// writing stops one byte before the capacity.
class TextBuffer {
public:
    TextBuffer(char* storage, size_t capacity);
    void append(std::string_view text);
    void appendf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    std::string_view view() const { return {storage_, length_}; }

private:
    char* storage_;
    size_t length_ = 0;
    size_t capacity_;
};

// One presentation mode; remembers its settings while another is current.
class WindowState {
public:
    virtual ~WindowState() = default;

    virtual WindowMode mode() const = 0;
    virtual WindowGeometry computeGeometry(WindowController& controller) = 0;
    virtual void describe(TextBuffer& out, bool withModeName) const = 0;
    virtual void onLeave(WindowController&, WindowState&) {}
    virtual void onGeometryChanged(Window&, const GeometryChange&) {}
    virtual void onActivation(Window&, bool, bool) {}
    virtual void onFlagsChanged(Window&, uint64_t) {}
    virtual void setMonitorIndex(int) {}
    virtual void onFrameStarted(WindowController&, bool) {}

    void selectMonitor(int index)
    {
        if (index >= 0) {
            monitorIndex = index;
        }
    }
    void clearMonitor() { monitorIndex = -1; }
    int& monitorIndexRef() { return monitorIndex; }

    int monitorIndex = -1;

protected:
    void describeMonitor(TextBuffer& out) const;
};

class WindowedState final : public WindowState {
public:
    WindowMode mode() const override { return WindowMode::WINDOWED; }
    WindowGeometry computeGeometry(WindowController& controller) override;
    void describe(TextBuffer& out, bool withModeName) const override;
    void onGeometryChanged(Window& window, const GeometryChange& change) override;
    void onFlagsChanged(Window& window, uint64_t change) override;
    void setMonitorIndex(int index) override { monitorIndex = index < 0 ? -1 : index; }

    Render::Rect windowedRect;
    bool maximized = false;
    bool minimized = false;
};

class BorderlessState final : public WindowState {
public:
    WindowMode mode() const override { return WindowMode::BORDERLESS; }
    WindowGeometry computeGeometry(WindowController& controller) override;
    void describe(TextBuffer& out, bool withModeName) const override;

    // The centred fixed-size rectangle on a monitor; answers whether it was
    // placed in the work area (else on the whole monitor).
    bool fixedSizePlacement(WindowController& controller, int monitor, Render::Rect& out) const;

    BorderlessMode placement = BorderlessMode::FULLSCREEN;
    Render::Rect customRect;
};

class FullscreenState final : public WindowState {
public:
    WindowMode mode() const override { return WindowMode::EXCLUSIVE_FULLSCREEN; }
    WindowGeometry computeGeometry(WindowController& controller) override;
    void describe(TextBuffer& out, bool withModeName) const override;
    void onLeave(WindowController& controller, WindowState& next) override;
    void onActivation(Window& window, bool active, bool minimized) override;
    void onFrameStarted(WindowController& controller, bool changeApplied) override;

    FullscreenFocusState focus = FullscreenFocusState::FOCUSED;
    bool busy = false;
    int32_t width = 0;
    int32_t height = 0;
};

} // namespace OV::Windowing
