#include "windowing/window_controller.h"

#include "cstdmf/log.h"
#include "windowing/win32_window.h"

namespace OV::Windowing {

// The event subscriptions, as functions the event sources can hold.
struct WindowController::Thunks {
    static WindowController& self(void* user) { return *static_cast<WindowController*>(user); }

    static void flagsChanged(void* user, Window& window, const uint64_t& change)
    {
        self(user).currentState_->onFlagsChanged(window, change);
    }
    static void activation(void* user, Window&, const Activation& value) { self(user).onActivation(value); }
    static void sessionLock(void* user, Window&, const bool& locked) { self(user).sessionLocked_ = locked; }
    static void geometryChanged(void* user, Window&, const GeometryChange& change)
    {
        self(user).updateMonitorIndex(change);
    }
    static void displayChange(void* user, Window&, const uint8_t&) { self(user).onDisplayChange(); }
    static void workAreaChange(void* user, Window&, const uint8_t&) { self(user).onWorkAreaChange(); }
    static void dpiChange(void* user, Window&, const DpiInfo& dpi) { self(user).handleDpiChangeEvent(dpi); }

    static void released(void* user, SwapChainInterface& swapChain, const uint8_t&)
    {
        self(user).unsubscribeFromSwapChain(swapChain);
        self(user).swapChain_ = nullptr;
    }
    static void deviceApi(void* user, SwapChainInterface&, const int32_t& api) { self(user).deviceApi_ = api; }
    static void frameStarting(void* user, SwapChainInterface&, const uint8_t&)
    {
        self(user).handleFrameStartingEvent();
    }
    static void frameEnded(void* user, SwapChainInterface&, const uint8_t&) { self(user).onFrameEnded(); }
    static void deviceCheck(void* user, SwapChainInterface&, const uint8_t&)
    {
        self(user).frameAllowed_ = !self(user).resetting_;
    }
    static void modeChangeStarting(void* user, SwapChainInterface&, const ModeChangeStart& start)
    {
        self(user).onModeChangeStarting(start);
    }
    static void modeChangeFinished(void* user, SwapChainInterface&, const ModeChangeFinish& finish)
    {
        self(user).onModeChangeFinished(finish);
    }
    static void deviceReset(void* user, SwapChainInterface&, const bool&) { self(user).onDeviceReset(); }
    static void modeApplied(void* user, SwapChainInterface&, const ModeApplied& applied)
    {
        self(user).onModeApplied(applied);
    }
};

WindowController::WindowController(Window& window) : window_(window), dpi_(window.dpiInfo())
{
    monitorTracker_ = createMonitorTracker(window.platformType(), this);
    window_.flagsChangedEvent.subscribe(this, &Thunks::flagsChanged);
    window_.activationEvent.subscribe(this, &Thunks::activation);
    window_.sessionLockEvent.subscribe(this, &Thunks::sessionLock);
    window_.geometryChangedEvent.subscribe(this, &Thunks::geometryChanged);
    window_.displayChangeEvent.subscribe(this, &Thunks::displayChange);
    window_.workAreaChangeEvent.subscribe(this, &Thunks::workAreaChange);
    window_.dpiChangeEvent.subscribe(this, &Thunks::dpiChange);
}

WindowController::~WindowController()
{
    window_.flagsChangedEvent.unsubscribe(this, &Thunks::flagsChanged);
    window_.activationEvent.unsubscribe(this, &Thunks::activation);
    window_.sessionLockEvent.unsubscribe(this, &Thunks::sessionLock);
    window_.geometryChangedEvent.unsubscribe(this, &Thunks::geometryChanged);
    window_.displayChangeEvent.unsubscribe(this, &Thunks::displayChange);
    window_.workAreaChangeEvent.unsubscribe(this, &Thunks::workAreaChange);
    window_.dpiChangeEvent.unsubscribe(this, &Thunks::dpiChange);
    // A swap chain that outlives the controller must not call into it.
    if (swapChain_ != nullptr) {
        unsubscribeFromSwapChain(*swapChain_);
        swapChain_->setController(nullptr);
    }
}

std::unique_ptr<WindowController> WindowController::create(Window& window)
{
    if (window.platformType() == Win32Window::kPlatformType) {
        return std::make_unique<Win32WindowController>(window);
    }
    return nullptr;
}

WindowState& WindowController::stateFor(WindowMode mode)
{
    switch (mode) {
    case WindowMode::EXCLUSIVE_FULLSCREEN:
        return fullscreenState_;
    case WindowMode::BORDERLESS:
        return borderlessState_;
    default:
        return windowedState_;
    }
}

void WindowController::subscribeToSwapChain(SwapChainInterface& s)
{
    s.releasedEvent.subscribe(this, &Thunks::released);
    s.deviceApiEvent.subscribe(this, &Thunks::deviceApi);
    s.frameStartingEvent.subscribe(this, &Thunks::frameStarting);
    s.frameEndedEvent.subscribe(this, &Thunks::frameEnded);
    s.deviceCheckEvent.subscribe(this, &Thunks::deviceCheck);
    s.modeChangeStartingEvent.subscribe(this, &Thunks::modeChangeStarting);
    s.modeChangeFinishedEvent.subscribe(this, &Thunks::modeChangeFinished);
    s.deviceResetEvent.subscribe(this, &Thunks::deviceReset);
    s.modeAppliedEvent.subscribe(this, &Thunks::modeApplied);
}

void WindowController::unsubscribeFromSwapChain(SwapChainInterface& s)
{
    s.releasedEvent.unsubscribe(this, &Thunks::released);
    s.deviceApiEvent.unsubscribe(this, &Thunks::deviceApi);
    s.frameStartingEvent.unsubscribe(this, &Thunks::frameStarting);
    s.frameEndedEvent.unsubscribe(this, &Thunks::frameEnded);
    s.deviceCheckEvent.unsubscribe(this, &Thunks::deviceCheck);
    s.modeChangeStartingEvent.unsubscribe(this, &Thunks::modeChangeStarting);
    s.modeChangeFinishedEvent.unsubscribe(this, &Thunks::modeChangeFinished);
    s.deviceResetEvent.unsubscribe(this, &Thunks::deviceReset);
    s.modeAppliedEvent.unsubscribe(this, &Thunks::modeApplied);
}

void WindowController::attachSwapChain(SwapChainInterface* swapChain)
{
    if (swapChain_ != nullptr && swapChain_ != swapChain) {
        unsubscribeFromSwapChain(*swapChain_);
    }
    swapChain_ = swapChain;
    if (swapChain == nullptr) {
        return;
    }
    swapChain->setController(this);
    swapChainAttachedEvent.raise(*this, swapChain);
    subscribeToSwapChain(*swapChain);
}

bool WindowController::requireSwapChain(const char* operation) const
{
    if (swapChain_ == nullptr) {
        OV_LOGF(Logging::Level::Error, "Other", "OV::Windowing::WindowController::%s: no swap chain attached\n",
                operation);
        return false;
    }
    return true;
}

bool WindowController::mayRunNow(uint32_t flags) const
{
    return (flags & kDeferred) == 0 && swapChain_ != nullptr && swapChain_->canApplyModeNow() && active_ &&
           !sessionLocked_;
}

void WindowController::schedule(WindowMode mode, uint32_t flags)
{
    changeScheduled_ = true;
    if (!pendingDisplayMode_.isSet() && swapChain_ != nullptr) {
        pendingDisplayMode_ = swapChain_->currentDisplayMode();
    }
    pendingMode_ = mode;
    pendingFlags_ = flags;
}

bool WindowController::scheduleModeChange(uint32_t flags)
{
    if (!requireSwapChain("scheduleModeChange")) {
        return false;
    }
    if (mayRunNow(flags)) {
        return swapChain_->applyCurrentMode(1);
    }
    schedule(currentState_->mode(), flags);
    return true;
}

bool WindowController::scheduleExclusiveFullscreen(uint32_t flags)
{
    if (!requireSwapChain("scheduleExclusiveFullscreen")) {
        return false;
    }
    const DisplayMode displayMode = swapChain_->currentDisplayMode();
    if (mayRunNow(flags)) {
        return swapChain_->applyModeNow(displayMode, flags);
    }
    changeScheduled_ = true;
    pendingDisplayMode_ = displayMode;
    pendingMode_ = WindowMode::EXCLUSIVE_FULLSCREEN;
    pendingFlags_ = flags;
    return true;
}

void WindowController::handleFrameStartingEvent()
{
    if (!frameAllowed_) {
        return;
    }
    bool apply = false;
    if (changeScheduled_ && (window_.flags & Minimized) == 0) {
        const bool waitForDefocus = currentState_->mode() == WindowMode::EXCLUSIVE_FULLSCREEN &&
                                    fullscreenState_.focus == FullscreenFocusState::DEFOCUSING;
        if (!waitForDefocus) {
            if (!isForeground()) {
                setForeground();
            }
            const bool focusReady = fullscreenState_.focus == FullscreenFocusState::FOCUSED ||
                                    fullscreenState_.focus == FullscreenFocusState::REFOCUSING;
            apply = !(pendingMode_ == WindowMode::EXCLUSIVE_FULLSCREEN && (!isForeground() || !focusReady));
        }
    }
    currentState_->onFrameStarted(*this, apply);
    if (apply) {
        changeScheduled_ = false;
        bool applied = false;
        if (swapChain_ == nullptr) {
            applied = false;
        } else if (pendingMode_ == WindowMode::EXCLUSIVE_FULLSCREEN) {
            const DisplayMode displayMode = pendingDisplayMode_;
            pendingDisplayMode_ = DisplayMode{};
            applied = swapChain_->applyModeNow(displayMode, pendingFlags_);
        } else {
            applied = swapChain_->applyModeNow(pendingMode_, pendingFlags_);
        }
        if (!applied) {
            OV_LOG_TEXT(Logging::Level::Error, "Other",
                        "OV::Windowing::WindowController::handleFrameStartingEvent: Scheduled mode change failed!\n");
        }
    }
    if (restoreDisplay_) {
        restoreDisplaySettings();
    }
}

void WindowController::onActivation(const Activation& activation)
{
    if (currentState_->mode() == WindowMode::EXCLUSIVE_FULLSCREEN) {
        active_ = activation.active != 0 && activation.minimized == 0;
    } else {
        active_ = activation.minimized == 0;
    }
    currentState_->onActivation(window_, activation.active != 0, activation.minimized != 0);
}

void WindowController::updateMonitorIndex(const GeometryChange& change)
{
    if (change.final) {
        currentState_->onGeometryChanged(window_, change);
    }
    const int index = monitorTracker_->getMonitorIndexByWindowPos(window_.handle());
    if (index == -1) {
        OV_LOG_TEXT(Logging::Level::Info, "Other",
                    "OV::Windowing::WindowController::updateMonitorIndex() - window is not located on any monitor\n");
    } else {
        currentState_->setMonitorIndex(index);
        monitorIndexChangedEvent.raise(*this, index);
    }
    clientAreaChangedEvent.raise(*this, GeometryChange{lastClientRect_, change.current, change.final});
}

void WindowController::handleDpiChangeEvent(const DpiInfo& dpi)
{
    dpi_ = dpi;
    OV_LOGF(Logging::Level::Debug, "Other", "[HIGH DPI] DPI changed: %d, recommended scale: %f\n", dpi.rawDpi,
            static_cast<double>(dpi.scale));
}

void WindowController::onDisplayChange()
{
    if (swapChain_ == nullptr) {
        return;
    }
    if (monitorTracker_->refresh() && !resetting_) {
        const WindowMode mode = currentState_->mode();
        const FullscreenFocusState focus = fullscreenState_.focus;
        if (mode == WindowMode::BORDERLESS ||
            (mode == WindowMode::EXCLUSIVE_FULLSCREEN &&
             (focus == FullscreenFocusState::FOCUSED || focus == FullscreenFocusState::DEFOCUSED))) {
            scheduleModeChange(kDeferred);
        }
    }
    if (swapChain_->isDeviceReady()) {
        swapChain_->refreshDisplayModes();
    }
}

void WindowController::onWorkAreaChange()
{
    const BorderlessMode placement = borderlessState_.placement;
    if (!monitorTracker_->refresh() || changeScheduled_ || currentState_->mode() != WindowMode::BORDERLESS ||
        (placement != BorderlessMode::WINDOWED_FIXED_SIZE && placement != BorderlessMode::WORKAREA_MAXIMIZED)) {
        return;
    }
    const Render::Rect target = currentClientTarget();
    const int index = monitorTracker_->getMonitorIndexByRect(target);
    if (!monitorTracker_->hasMonitor(index) || monitorTracker_->monitor(index).workArea == target) {
        return;
    }
    if (placement == BorderlessMode::WINDOWED_FIXED_SIZE) {
        Render::Rect placed;
        if (borderlessState_.fixedSizePlacement(*this, index, placed) && !(placed == target)) {
            WindowGeometry geometry = borderlessState_.computeGeometry(*this);
            window_.applyWindowGeometry(geometry.clientRect, geometry.flags, false);
        }
    } else {
        scheduleModeChange(kDeferred);
    }
}

Render::Rect WindowController::currentClientTarget()
{
    switch (currentState_->mode()) {
    case WindowMode::WINDOWED:
        return windowedState_.windowedRect;
    case WindowMode::EXCLUSIVE_FULLSCREEN: {
        const int m = monitorTracker_->resolveMonitorIndex(fullscreenState_.monitorIndex, window_.clientRect);
        if (!monitorTracker_->hasMonitor(m)) {
            return {};
        }
        const Render::Rect& d = monitorTracker_->monitor(m).monitor;
        return {d.left, d.top, d.left + fullscreenState_.width, d.top + fullscreenState_.height};
    }
    case WindowMode::BORDERLESS:
        if ((window_.flags & Minimized) == 0) {
            return window_.clientRect;
        }
        return borderlessState_.computeGeometry(*this).clientRect;
    }
    return {};
}

bool WindowController::setModeMonitor(WindowMode mode, int index)
{
    WindowState& state = stateFor(mode);
    if (state.monitorIndex >= 0 && state.monitorIndex == index) {
        return true;
    }
    state.selectMonitor(index);
    monitorIndexChangedEvent.raise(*this, index);
    return true;
}

void WindowController::pinSizeLimits(const Render::Rect& target)
{
    SizeLimits pinned;
    pinned.minWidth = pinned.maxWidth = target.width();
    pinned.minHeight = pinned.maxHeight = target.height();
    pinned.maximizedX = target.left;
    pinned.maximizedY = target.top;
    pinned.enabled = 1;
    window_.sizeLimits = pinned;
}

void WindowController::onModeChangeStarting(const ModeChangeStart& start)
{
    const Render::Rect rememberedRect = window_.clientRect;
    const WindowFlags rememberedFlags = window_.flags;
    const WindowMode rememberedMode = currentState_->mode();
    const int rememberedMonitor = monitorTracker_->resolveMonitorIndex(currentState_->monitorIndex, rememberedRect);

    WindowState* next = &windowedState_;
    if (start.mode == WindowMode::EXCLUSIVE_FULLSCREEN) {
        fullscreenState_.width = start.width;
        fullscreenState_.height = start.height;
        next = &fullscreenState_;
    } else if (start.mode == WindowMode::BORDERLESS) {
        next = &borderlessState_;
    }
    const WindowGeometry target = next->computeGeometry(*this);

    frameAllowed_ = false;
    resetting_ = true;
    previousGeometry_ = WindowGeometry{rememberedRect, rememberedMode, rememberedFlags, rememberedMonitor};
    targetGeometry_ = target;
    currentState_->onLeave(*this, *next);
    currentState_ = next;

    savedSizeLimits_ = window_.sizeLimits;
    pinSizeLimits(target.clientRect);
    if (!(previousGeometry_.mode == WindowMode::EXCLUSIVE_FULLSCREEN &&
          target.mode == WindowMode::EXCLUSIVE_FULLSCREEN)) {
        Render::Rect rect = targetGeometry_.clientRect;
        window_.applyWindowGeometry(rect, targetGeometry_.flags, false);
    }
}

void WindowController::onModeChangeFinished(const ModeChangeFinish& finish)
{
    frameAllowed_ = false;
    if (previousGeometry_.mode != WindowMode::EXCLUSIVE_FULLSCREEN || finish.mode == WindowMode::EXCLUSIVE_FULLSCREEN) {
        return;
    }
    if (restoreDisplay_) {
        restoreDisplaySettings();
    }
    targetGeometry_ = stateFor(finish.mode).computeGeometry(*this);
    pinSizeLimits(targetGeometry_.clientRect);
    Render::Rect rect = targetGeometry_.clientRect;
    window_.applyWindowGeometry(rect, targetGeometry_.flags, false);
}

void WindowController::onDeviceReset()
{
    if (previousGeometry_.mode != WindowMode::WINDOWED && targetGeometry_.mode == WindowMode::WINDOWED) {
        lastNonWindowedMode_ = previousGeometry_.mode;
    }
    window_.sizeLimits = savedSizeLimits_;
    resetting_ = false;
}

void WindowController::onFrameEnded()
{
    if (currentState_->mode() == WindowMode::EXCLUSIVE_FULLSCREEN && frameAllowed_ && swapChain_ != nullptr &&
        !swapChain_->hasExclusiveOutput() && (window_.flags & Minimized) == 0 && !resetting_) {
        fullscreenExclusivityLossEvent.raise(*this, 0);
    }
}

void WindowController::onModeApplied(const ModeApplied& applied)
{
    lastClientRect_ = clientRectOnScreen();
    modeAppliedEvent.raise(*this, applied);
}

// ---------------------------------------------------------------- Win32

Render::Rect Win32WindowController::clientRect() const
{
    win32::RECT r;
    win32::GetClientRect(hwnd(), &r);
    return toRect(r);
}

Render::Rect Win32WindowController::clientRectOnScreen() const
{
    return clientAreaOnScreen(hwnd());
}

Render::Rect Win32WindowController::frameInsets(int monitorIndex)
{
    const WindowGeometry geometry = windowedState_.computeGeometry(*this);
    const WindowStyle style = windowStyleForFlags(geometry.flags);
    const int index = monitorIndex >= 0 ? monitorIndex : geometry.monitorIndex;
    Render::Rect insets;
    adjustClientRectForMonitorDpi(insets, style.style, style.exStyle,
                                  monitorTracker_->hasMonitor(index)
                                      ? static_cast<win32::HMONITOR>(monitorTracker_->monitor(index).handle)
                                      : nullptr);
    return insets;
}

bool Win32WindowController::restoreDisplaySettings()
{
    const bool previous = restoreDisplay_;
    restoreDisplay_ = false;
    if (win32::ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, win32::CDS_RESET | win32::CDS_FULLSCREEN, nullptr) ==
        win32::DISP_CHANGE_SUCCESSFUL) {
        return true;
    }
    restoreDisplay_ = previous;
    return false;
}

void Win32WindowController::setWindowedClientSize(int32_t width, int32_t height)
{
    const WindowGeometry g = windowedState_.computeGeometry(*this);
    const WindowStyle style = windowStyleForFlags(g.flags);
    if (!monitorTracker_->hasMonitor(g.monitorIndex)) {
        return;
    }
    Render::Rect outer{0, 0, width, height};
    adjustClientRectForWindowDpi(outer, style.style, style.exStyle, hwnd());
    const Render::Rect& work = monitorTracker_->monitor(g.monitorIndex).workArea;
    const int32_t left = work.left + (work.width() - outer.width()) / 2;
    const int32_t top = work.top + (work.height() - outer.height()) / 2;
    const Render::Rect centred{left, top, left + outer.width(), top + outer.height()};
    Render::Rect insets;
    adjustClientRectForWindowDpi(insets, style.style, style.exStyle, hwnd());
    windowedState_.windowedRect = {centred.left - insets.left, centred.top - insets.top, centred.right - insets.right,
                                   centred.bottom - insets.bottom};
    if (g.monitorIndex >= 0) {
        windowedState_.monitorIndex = g.monitorIndex;
    }
    if (currentState_->mode() != WindowMode::WINDOWED) {
        if (mayRunNow(0)) {
            swapChain_->applyModeNow(WindowMode::WINDOWED, 0);
        } else {
            changeScheduled_ = true;
            pendingMode_ = WindowMode::WINDOWED;
            pendingFlags_ = 0;
        }
    } else {
        schedule(WindowMode::WINDOWED, kDeferred);
    }
}

bool Win32WindowController::isForeground() const
{
    return win32::GetForegroundWindow() == hwnd();
}
void Win32WindowController::setFocus()
{
    win32::SetFocus(hwnd());
}
void Win32WindowController::setForeground()
{
    win32::SetForegroundWindow(hwnd());
}

void Win32WindowController::centreCursorOnWindowMonitor()
{
    const win32::HMONITOR monitor = win32::MonitorFromWindow(hwnd(), win32::MONITOR_DEFAULTTONULL);
    win32::MONITORINFOEXW info;
    info.cbSize = sizeof(info);
    win32::POINT cursor;
    if (monitor == nullptr || win32::GetMonitorInfoW(monitor, &info) == 0 ||
        (info.dwFlags & win32::MONITORINFOF_PRIMARY) != 0 || win32::GetCursorPos(&cursor) == 0 ||
        win32::MonitorFromPoint(cursor, win32::MONITOR_DEFAULTTONULL) == monitor) {
        return;
    }
    const win32::RECT& r = info.rcMonitor;
    win32::SetCursorPos(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2);
}

namespace {
int bitsPerPixel(win32::HWND hwnd)
{
    const win32::HDC dc = win32::GetDC(hwnd);
    if (dc == nullptr) {
        return 32;
    }
    const int bits = win32::GetDeviceCaps(dc, win32::BITSPIXEL);
    win32::ReleaseDC(hwnd, dc);
    return bits;
}
} // namespace

int Win32WindowController::windowBitsPerPixel() const
{
    return bitsPerPixel(hwnd());
}
int Win32WindowController::desktopBitsPerPixel() const
{
    return bitsPerPixel(win32::GetDesktopWindow());
}

bool Win32WindowController::setWindowedPlacement(const Render::Rect& clientRect)
{
    win32::WINDOWPLACEMENT placement;
    if (win32::GetWindowPlacement(hwnd(), &placement) == 0) {
        return false;
    }
    Render::Rect outer = clientRect;
    adjustClientRectForWindowDpi(outer, 0x14CF0000, win32::WS_EX_WINDOWEDGE, hwnd());
    placement.rcNormalPosition = toRECT(outer);
    return win32::SetWindowPlacement(hwnd(), &placement) == 1;
}

} // namespace OV::Windowing
