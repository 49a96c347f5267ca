#pragma once

#include <cstdint>

#include "windowing/event_source.h"

namespace OV::Windowing {

class WindowController;

enum class WindowMode : int32_t {
    WINDOWED = 0,
    EXCLUSIVE_FULLSCREEN = 1,
    BORDERLESS = 2,
};

// A display mode of a device output; what the window layer and the swap
// chain exchange. The output-identifying values are the device's own.
struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    uint32_t format = 0;
    uint32_t outputIdentity[4] = {};
    uint32_t outputId = 0;
    uint32_t modeIndex = 0;

    bool isSet() const { return width != 0 && height != 0 && format != 0; }
};
static_assert(sizeof(DisplayMode) == 40);

struct ModeChangeStart {
    WindowMode mode = WindowMode::WINDOWED;
    int32_t width = 0;
    int32_t height = 0;
};

struct ModeChangeFinish {
    WindowMode mode = WindowMode::WINDOWED;
    int32_t width = 0;
    int32_t height = 0;
    bool success = false;
};

struct ModeApplied {
    int32_t first = 0;
    int32_t second = 0;
};

// The window layer's view of the renderer's swap chain. The swap chain
// attaches itself to the controller and raises its events in this order:
// frames raise frameStarting, deviceCheck and frameEnded; one device reset
// raises modeChangeStarting, modeChangeFinished, deviceReset and modeApplied.
class SwapChainInterface {
public:
    SwapChainInterface() = default;
    SwapChainInterface(const SwapChainInterface&) = delete;
    SwapChainInterface& operator=(const SwapChainInterface&) = delete;
    virtual ~SwapChainInterface() = default;

    virtual bool isDeviceReady() const = 0;
    virtual int currentOutputIndex() const = 0;
    // 1 for a Direct3D 9 or null device, 2 for Direct3D 11, 0 otherwise.
    virtual int deviceApi() const = 0;
    // Like isDeviceReady, and no frame is being built.
    virtual bool canApplyModeNow() const = 0;
    virtual bool isDirect3D11() const { return deviceApi() == 2; }
    virtual DisplayMode& currentDisplayMode() = 0;
    virtual DisplayMode getClosestExclusiveFullscreenDisplayMode(const DisplayMode& wanted) = 0;
    virtual void refreshDisplayModes() = 0;
    virtual uint32_t displayModeCount() const = 0;
    // Leaves (false) or re-enters (true) exclusive fullscreen presentation.
    virtual bool setExclusivePresentation(bool exclusive) = 0;
    virtual bool applyModeNow(const DisplayMode& displayMode, uint32_t flags) = 0;
    virtual bool applyModeNow(WindowMode mode, uint32_t flags) = 0;
    virtual bool applyCurrentMode(uint32_t flags) = 0;
    virtual int32_t integerQuery() const = 0;
    virtual bool hasExclusiveOutput() const = 0;

    WindowController* controller() const { return controller_; }
    void setController(WindowController* controller) { controller_ = controller; }

    EventSource<SwapChainInterface, uint8_t> releasedEvent;
    EventSource<SwapChainInterface, int32_t> deviceApiEvent;
    EventSource<SwapChainInterface, uint8_t> frameStartingEvent;
    EventSource<SwapChainInterface, uint8_t> frameEndedEvent;
    EventSource<SwapChainInterface, uint8_t> deviceCheckEvent;
    EventSource<SwapChainInterface, ModeChangeStart> modeChangeStartingEvent;
    EventSource<SwapChainInterface, ModeChangeFinish> modeChangeFinishedEvent;
    EventSource<SwapChainInterface, bool> deviceResetEvent;
    EventSource<SwapChainInterface, ModeApplied> modeAppliedEvent;

private:
    WindowController* controller_ = nullptr;
};

} // namespace OV::Windowing
