#pragma once

#include <memory>

#include "windowing/monitor_tracker.h"
#include "windowing/swap_chain_interface.h"
#include "windowing/window.h"
#include "windowing/window_states.h"

namespace OV::Windowing {

// Mode-change flags: bit 0 goes to the swap chain; kDeferred never applies
// at once but waits for the next frame start.
inline constexpr uint32_t kDeferred = 4;

// The one authority over the window's presentation mode. Changes are
// scheduled and applied at the next frame start through the swap chain,
// never inside a window message.
class WindowController {
public:
    explicit WindowController(Window& window);
    WindowController(const WindowController&) = delete;
    WindowController& operator=(const WindowController&) = delete;
    virtual ~WindowController();

    // A Win32 controller for a window of platform type 1; none otherwise.
    static std::unique_ptr<WindowController> create(Window& window);

    virtual Render::Rect clientRect() const = 0;
    virtual Render::Rect clientRectOnScreen() const = 0;
    // Frame of the windowed style on a monitor (negative: the windowed
    // geometry's monitor); left and top come out zero or negative.
    virtual Render::Rect frameInsets(int monitorIndex) = 0;
    virtual bool restoreDisplaySettings() = 0;
    virtual void setWindowedClientSize(int32_t width, int32_t height) = 0;
    virtual bool isForeground() const = 0;
    virtual void setFocus() = 0;
    virtual void setForeground() = 0;
    virtual void centreCursorOnWindowMonitor() = 0;
    virtual int windowBitsPerPixel() const = 0;
    virtual int desktopBitsPerPixel() const = 0;
    virtual bool setWindowedPlacement(const Render::Rect& clientRect) = 0;

    // Re-applies the current state's mode; false without a swap chain.
    bool scheduleModeChange(uint32_t flags);
    bool scheduleExclusiveFullscreen(uint32_t flags);
    void attachSwapChain(SwapChainInterface* swapChain);
    void handleFrameStartingEvent();
    void updateMonitorIndex(const GeometryChange& change);
    void handleDpiChangeEvent(const DpiInfo& dpi);
    bool setModeMonitor(WindowMode mode, int index);
    Render::Rect currentClientTarget();

    Window& window() { return window_; }
    SwapChainInterface* swapChain() const { return swapChain_; }
    MonitorTracker& monitorTracker() { return *monitorTracker_; }
    WindowState& currentState() { return *currentState_; }
    WindowedState& windowedState() { return windowedState_; }
    BorderlessState& borderlessState() { return borderlessState_; }
    FullscreenState& fullscreenState() { return fullscreenState_; }
    WindowState& stateFor(WindowMode mode);
    const DpiInfo& dpi() const { return dpi_; }
    bool active() const { return active_; }
    bool sessionLocked() const { return sessionLocked_; }
    bool frameAllowed() const { return frameAllowed_; }
    bool resetting() const { return resetting_; }
    bool changeScheduled() const { return changeScheduled_; }
    const DisplayMode& pendingDisplayMode() const { return pendingDisplayMode_; }
    WindowMode pendingMode() const { return pendingMode_; }
    uint32_t pendingFlags() const { return pendingFlags_; }
    WindowMode lastNonWindowedMode() const { return lastNonWindowedMode_; }
    const Render::Rect& lastClientRect() const { return lastClientRect_; }
    const WindowGeometry& previousGeometry() const { return previousGeometry_; }
    const WindowGeometry& targetGeometry() const { return targetGeometry_; }
    int deviceApi() const { return deviceApi_; }
    bool restoreDisplay() const { return restoreDisplay_; }
    void setRestoreDisplay(bool restore) { restoreDisplay_ = restore; }

    EventSource<WindowController, SwapChainInterface*> swapChainAttachedEvent;
    EventSource<WindowController, int32_t> monitorIndexChangedEvent;
    EventSource<WindowController, ModeApplied> modeAppliedEvent;
    EventSource<WindowController, GeometryChange> clientAreaChangedEvent;
    EventSource<WindowController, uint8_t> fullscreenExclusivityLossEvent;

protected:
    // A change may run now: not deferred, the swap chain can take it, the
    // window is active and the session unlocked.
    bool mayRunNow(uint32_t flags) const;
    void schedule(WindowMode mode, uint32_t flags);
    void pinSizeLimits(const Render::Rect& target);

    Window& window_;
    SwapChainInterface* swapChain_ = nullptr;
    DpiInfo dpi_;
    bool active_ = true;
    bool sessionLocked_ = false;
    std::unique_ptr<MonitorTracker> monitorTracker_;
    bool frameAllowed_ = false;
    WindowedState windowedState_;
    BorderlessState borderlessState_;
    FullscreenState fullscreenState_;
    WindowState* currentState_ = &windowedState_;
    WindowGeometry previousGeometry_;
    WindowGeometry targetGeometry_;
    bool resetting_ = false;
    SizeLimits savedSizeLimits_;
    Render::Rect lastClientRect_;
    bool restoreDisplay_ = false;
    bool changeScheduled_ = false;
    DisplayMode pendingDisplayMode_;
    WindowMode pendingMode_ = WindowMode::BORDERLESS;
    uint32_t pendingFlags_ = 0;
    WindowMode lastNonWindowedMode_ = WindowMode::BORDERLESS;
    int deviceApi_ = 0;

private:
    struct Thunks;
    friend struct Thunks;

    void subscribeToSwapChain(SwapChainInterface& swapChain);
    void unsubscribeFromSwapChain(SwapChainInterface& swapChain);
    bool requireSwapChain(const char* operation) const;

    void onActivation(const Activation& activation);
    void onDisplayChange();
    void onWorkAreaChange();
    void onModeChangeStarting(const ModeChangeStart& start);
    void onModeChangeFinished(const ModeChangeFinish& finish);
    void onDeviceReset();
    void onFrameEnded();
    void onModeApplied(const ModeApplied& applied);
};

class Win32WindowController final : public WindowController {
public:
    using WindowController::WindowController;

    Render::Rect clientRect() const override;
    Render::Rect clientRectOnScreen() const override;
    Render::Rect frameInsets(int monitorIndex) override;
    bool restoreDisplaySettings() override;
    void setWindowedClientSize(int32_t width, int32_t height) override;
    bool isForeground() const override;
    void setFocus() override;
    void setForeground() override;
    void centreCursorOnWindowMonitor() override;
    int windowBitsPerPixel() const override;
    int desktopBitsPerPixel() const override;
    bool setWindowedPlacement(const Render::Rect& clientRect) override;

private:
    win32::HWND hwnd() const { return static_cast<win32::HWND>(window_.handle()); }
};

} // namespace OV::Windowing
