#pragma once

// A window as the program entry creates it, its controller, and a swap chain
// that plays the renderer's part from a script.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "win32/win32.h"
#include "windowing/swap_chain_interface.h"
#include "windowing/win32_window.h"
#include "windowing/window_controller.h"

namespace OV::Windowing::testing {

// Raises the swap chain's events the way the renderer does: a frame raises
// frameStarting, deviceCheck, frameEnded; a mode change runs one reset with
// its four events in order.
class ScriptedSwapChain final : public SwapChainInterface {
public:
    explicit ScriptedSwapChain(WindowController& controller) { controller.attachSwapChain(this); }
    ~ScriptedSwapChain() override { releasedEvent.raise(*this, 0); }

    bool isDeviceReady() const override { return ready; }
    int currentOutputIndex() const override { return outputIndex; }
    int deviceApi() const override { return api; }
    bool canApplyModeNow() const override { return ready && !inFrame && !inChange; }
    DisplayMode& currentDisplayMode() override { return displayMode; }
    DisplayMode getClosestExclusiveFullscreenDisplayMode(const DisplayMode& wanted) override { return wanted; }
    void refreshDisplayModes() override { ++displayModeRefreshes; }
    uint32_t displayModeCount() const override { return 1; }
    bool setExclusivePresentation(bool exclusive) override
    {
        exclusivePresentationCalls.push_back(exclusive);
        return exclusivePresentationResult;
    }
    bool applyModeNow(const DisplayMode& mode, uint32_t flags) override
    {
        appliedDisplayModes.push_back(mode);
        return change(WindowMode::EXCLUSIVE_FULLSCREEN, static_cast<int32_t>(mode.width),
                      static_cast<int32_t>(mode.height), flags);
    }
    bool applyModeNow(WindowMode mode, uint32_t flags) override
    {
        return change(mode, static_cast<int32_t>(displayMode.width), static_cast<int32_t>(displayMode.height), flags);
    }
    bool applyCurrentMode(uint32_t flags) override
    {
        return change(controller()->currentState().mode(), static_cast<int32_t>(displayMode.width),
                      static_cast<int32_t>(displayMode.height), flags & 1);
    }
    int32_t integerQuery() const override { return 0; }
    bool hasExclusiveOutput() const override { return exclusiveOutput; }

    void frame()
    {
        // Mode changes run from the frame start, before the frame is built.
        frameStartingEvent.raise(*this, 0);
        inFrame = true;
        deviceCheckEvent.raise(*this, 0);
        frameEndedEvent.raise(*this, 0);
        inFrame = false;
    }

    struct Change {
        WindowMode mode;
        int32_t width;
        int32_t height;
        uint32_t flags;
    };
    std::vector<Change> changes;
    std::vector<DisplayMode> appliedDisplayModes;
    std::vector<bool> exclusivePresentationCalls;
    DisplayMode displayMode{1920, 1080, 60, 21};
    bool ready = true;
    bool inFrame = false;
    bool inChange = false;
    bool applyResult = true;
    bool exclusivePresentationResult = true;
    bool exclusiveOutput = true;
    int outputIndex = 0;
    int api = 2;
    int displayModeRefreshes = 0;

private:
    bool change(WindowMode mode, int32_t width, int32_t height, uint32_t flags)
    {
        changes.push_back({mode, width, height, flags});
        if (!applyResult || inFrame || inChange) {
            return false;
        }
        inChange = true;
        modeChangeStartingEvent.raise(*this, ModeChangeStart{mode, width, height});
        modeChangeFinishedEvent.raise(*this, ModeChangeFinish{mode, width, height, true});
        deviceResetEvent.raise(*this, true);
        modeAppliedEvent.raise(*this, ModeApplied{width, height});
        inChange = false;
        return true;
    }
};

// The tracker's records as the render device fills them: one per monitor.
inline void fillMonitors(MonitorTracker& tracker)
{
    tracker.monitors().clear();
    for (const auto& monitor : win32::testing::monitors()) {
        const win32::POINT centre{(monitor.rect.left + monitor.rect.right) / 2,
                                  (monitor.rect.top + monitor.rect.bottom) / 2};
        ari::MonitorInfo desc;
        desc.handle = win32::MonitorFromPoint(centre, win32::MONITOR_DEFAULTTONULL);
        desc.monitor = toRect(monitor.rect);
        desc.workArea = toRect(monitor.work);
        desc.flags = static_cast<int32_t>(monitor.flags);
        desc.deviceName = monitor.deviceName;
        desc.rotation = 1;
        tracker.monitors().push_back(desc);
    }
}

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        win32::testing::reset();
        win32::WNDCLASSW windowClass;
        windowClass.lpfnWndProc = &windowProcedure;
        windowClass.className = u"App";
        win32::RegisterClassW(windowClass);
        window = std::make_unique<Win32Window>();
        current() = window.get();
        controller = WindowController::create(*window);
        fillMonitors(controller->monitorTracker());
        Render::Rect start{100, 100, 1380, 820};
        const uint32_t style = win32::WS_CLIPSIBLINGS | win32::WS_OVERLAPPEDWINDOW;
        const win32::RECT startRect = toRECT(start);
        adjustClientRectForMonitorDpi(start, style, win32::WS_EX_WINDOWEDGE,
                                      win32::MonitorFromRect(&startRect, win32::MONITOR_DEFAULTTONEAREST));
        hwnd = win32::CreateWindowExW(0, u"App", u"seaclient", style, start.left, start.top, start.width(),
                                      start.height());
        window->setHandle(hwnd);
        window->setShowCommand(win32::SW_SHOWNORMAL);
        window->createdEvent.raise(*window, 0);
        win32::testing::clearCalls();
    }

    void TearDown() override
    {
        swapChain.reset();
        controller.reset();
        current() = nullptr;
        window.reset();
        win32::testing::reset();
    }

    static Win32Window*& current()
    {
        static Win32Window* window = nullptr;
        return window;
    }

    static win32::LRESULT windowProcedure(win32::HWND hwnd, uint32_t message, win32::WPARAM wParam,
                                          win32::LPARAM lParam)
    {
        if (current() != nullptr) {
            current()->handleMessage(hwnd, message, wParam, lParam);
        }
        return win32::DefWindowProcW(hwnd, message, wParam, lParam);
    }

    ScriptedSwapChain& attachSwapChain()
    {
        swapChain = std::make_unique<ScriptedSwapChain>(*controller);
        swapChain->frame(); // the first device check allows frames
        return *swapChain;
    }

    // Shows the window as the first windowed geometry does.
    void showWindowed(const Render::Rect& client = {100, 100, 1380, 820})
    {
        Render::Rect rect = client;
        window->applyWindowGeometry(rect, 0, false);
        window->pollGeometry();
    }

    std::unique_ptr<Win32Window> window;
    std::unique_ptr<WindowController> controller;
    std::unique_ptr<ScriptedSwapChain> swapChain;
    win32::HWND hwnd = nullptr;
};

// Keeps every value an event source raises.
template <typename Sender, typename Value>
struct Recorder {
    explicit Recorder(EventSource<Sender, Value>& source) { source.subscribe(this, &record); }
    static void record(void* user, Sender&, const Value& value)
    {
        static_cast<Recorder*>(user)->values.push_back(value);
    }
    std::vector<Value> values;
};

inline std::vector<std::string> callNames()
{
    std::vector<std::string> names;
    for (const auto& call : win32::testing::calls()) {
        names.push_back(call.name);
    }
    return names;
}

} // namespace OV::Windowing::testing
