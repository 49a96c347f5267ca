#pragma once

// The renderer's side of the window layer's swap chain: it turns a window
// mode and a display mode into the device's presentation parameters, owns
// the back buffer's view and the matching depth buffer, and applies every
// mode change through the render context's device reset.

#include <cstdint>
#include <memory>
#include <vector>

#include "ari/device_interface.h"
#include "windowing/swap_chain_interface.h"
#include "windowing/window_controller.h"

namespace Moo {

class RenderContext;

// A back buffer or depth buffer: shared owners of the texture and of its
// view, released into the deferred release when the last owner goes.
struct BackBufferTarget {
    std::shared_ptr<ari::Texture> texture;
    std::shared_ptr<ari::ResourceView> view;
    ari::TextureSubResource subResource;
};

class SwapChain final : public OV::Windowing::SwapChainInterface {
public:
    using DisplayMode = OV::Windowing::DisplayMode;
    using WindowMode = OV::Windowing::WindowMode;

    // Attaches itself to the controller.
    SwapChain(RenderContext& context, OV::Windowing::WindowController& controller);
    ~SwapChain() override;

    bool isDeviceReady() const override;
    int currentOutputIndex() const override;
    // 2 for Direct3D 11; 1 for Direct3D 9 and the null device; 0 otherwise.
    int deviceApi() const override;
    bool canApplyModeNow() const override;
    DisplayMode& currentDisplayMode() override { return displayMode; }
    DisplayMode getClosestExclusiveFullscreenDisplayMode(const DisplayMode& wanted) override;
    void refreshDisplayModes() override;
    uint32_t displayModeCount() const override { return static_cast<uint32_t>(displayModes_.size()); }
    // Presentation parameters for exclusive full screen (true) or the
    // window (false), handed to the device as a display-mode change.
    bool setExclusivePresentation(bool exclusive) override;
    bool applyModeNow(const DisplayMode& mode, uint32_t flags) override;
    bool applyModeNow(WindowMode mode, uint32_t flags) override;
    bool applyCurrentMode(uint32_t flags) override;
    int32_t integerQuery() const override { return auxiliaryFlag ? 1 : 0; }
    // The output is still held exclusively: the adapter's capability byte
    // that every present copies.
    bool hasExclusiveOutput() const override { return selectedAdapterFlag != 0; }

    // Rewrites `mode` to the closest mode its adapter lists; true when the
    // mode was listed as asked or one within its size was found. A mode
    // of an adapter without modes is kept, and false.
    bool closestExclusiveFullscreenDisplayMode(DisplayMode& mode);
    // Changes the device's display mode for `mode`; false only when that
    // fails while the device is not lost (a lost device is the reset's).
    bool changeDisplayModeNow(WindowMode mode);
    // Every mode change: refused inside a frame or another change; bit 0
    // of the flags forbids blocking.
    bool applyMode(const DisplayMode& mode, WindowMode windowMode, uint32_t flags);
    void fillPresentationParameters(WindowMode mode);
    void createBackBufferViews();
    void releaseBackBufferViews();
    void updateBackBufferDescs();
    BackBufferTarget backBufferTarget() const { return backBuffer; }
    const std::vector<DisplayMode>& displayModes() const { return displayModes_; }
    uint32_t width() const { return backBufferDesc.width; }
    uint32_t height() const { return backBufferDesc.height; }

    bool applyingMode = false;
    bool auxiliaryFlag = false;
    DisplayMode displayMode;
    BackBufferTarget backBuffer;
    BackBufferTarget depthBuffer;
    ari::SurfaceDesc backBufferDesc;
    ari::SurfaceDesc depthBufferDesc;
    int32_t desktopBitsPerPixel = 32;
    float halfWidth = 640.f;
    float halfHeight = 360.f;
    uint32_t windowedWidthOverride = 0;
    uint32_t windowedHeightOverride = 0;
    ari::TextureFormat depthStencilFormat = ari::TextureFormat::UNKNOWN;
    ari::PresentParameters presentParameters;
    bool waitVSync = true;
    bool tripleBuffering = true;
    bool stencilRequired = false;
    bool stencilAvailable = false;
    uint8_t selectedAdapterFlag = 0;

private:
    const ari::AdapterInfo* selectedAdapterInfo() const;

    RenderContext& context_;
    OV::Windowing::WindowController& controller_;
    std::vector<DisplayMode> displayModes_;
};

} // namespace Moo
