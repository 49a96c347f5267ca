#include "moo/swap_chain.h"

#include <cstring>

#include "cstdmf/log.h"
#include "moo/display_mode_choice.h"
#include "moo/render_context.h"

namespace Moo {

namespace {

bool sameOutput(const OV::Windowing::DisplayMode& mode, const ari::AdapterInfo& adapter)
{
    static_assert(sizeof mode.outputIdentity == sizeof adapter.deviceIdentifier);
    return std::memcmp(mode.outputIdentity, adapter.deviceIdentifier, sizeof adapter.deviceIdentifier) == 0 &&
           mode.outputId == adapter.outputId;
}

OV::Windowing::DisplayMode displayModeOf(const ari::AdapterInfo& adapter, uint32_t index)
{
    OV::Windowing::DisplayMode mode;
    const ari::AdapterDisplayMode& entry = adapter.modes[index];
    mode.width = entry.width;
    mode.height = entry.height;
    mode.refreshRate = entry.refreshRate;
    mode.format = entry.format;
    std::memcpy(mode.outputIdentity, adapter.deviceIdentifier, sizeof adapter.deviceIdentifier);
    mode.outputId = adapter.outputId;
    mode.modeIndex = index;
    return mode;
}

template <typename View>
std::shared_ptr<ari::ResourceView> shared(DeviceHandle<View> view)
{
    return std::shared_ptr<ari::ResourceView>(view.release(), RenderContextDeleter{});
}

} // namespace

SwapChain::SwapChain(RenderContext& context, OV::Windowing::WindowController& controller)
    : context_(context), controller_(controller)
{
    controller.attachSwapChain(this);
}

SwapChain::~SwapChain()
{
    backBuffer = {};
    depthBuffer = {};
}

const ari::AdapterInfo* SwapChain::selectedAdapterInfo() const
{
    const ari::device::Interface* device = context_.device();
    if (device == nullptr || device->selectedAdapter() < 0) {
        return nullptr;
    }
    return device->adapterInfo(static_cast<uint32_t>(device->selectedAdapter()));
}

bool SwapChain::isDeviceReady() const
{
    return context_.deviceReady();
}

int SwapChain::currentOutputIndex() const
{
    return context_.device() != nullptr ? context_.device()->selectedAdapter() : -1;
}

int SwapChain::deviceApi() const
{
    switch (context_.graphicsAPI) {
    case ari::GraphicsAPI::Direct3D11:
        return 2;
    case ari::GraphicsAPI::Direct3D9:
    case ari::GraphicsAPI::Null:
        return 1;
    default:
        return 0;
    }
}

bool SwapChain::canApplyModeNow() const
{
    return !context_.inFrame && context_.deviceReady();
}

OV::Windowing::DisplayMode SwapChain::getClosestExclusiveFullscreenDisplayMode(const DisplayMode& wanted)
{
    DisplayMode mode = wanted;
    closestExclusiveFullscreenDisplayMode(mode);
    return mode;
}

bool SwapChain::closestExclusiveFullscreenDisplayMode(DisplayMode& mode)
{
    const ari::device::Interface* device = context_.device();
    if (device == nullptr) {
        return false;
    }
    const int32_t selected = device->selectedAdapter();
    const ari::AdapterInfo* adapter = nullptr;
    for (uint32_t i = 0; i < device->adapterCount(); ++i) {
        const ari::AdapterInfo* candidate = device->adapterInfo(i);
        if (candidate != nullptr && sameOutput(mode, *candidate)) {
            if (static_cast<int32_t>(i) != selected) {
                OV_LOGF(Logging::Level::Info, "Other",
                        "Moo::SwapChain::getClosestExclusiveFullscreenDisplayMode: wanted display mode's adapter "
                        "(%d) index is not the currently selected one (%d)\n",
                        static_cast<int>(i), static_cast<int>(selected));
            }
            adapter = candidate;
            break;
        }
    }
    // A mode of no known output is looked for on the output in use.
    if (adapter == nullptr) {
        adapter = selectedAdapterInfo();
    }
    if (adapter == nullptr) {
        return false;
    }
    const ari::AdapterDisplayMode wanted{mode.width, mode.height, mode.refreshRate, mode.format};
    const std::optional<DisplayModeChoice> choice = chooseClosestDisplayMode(adapter->modes, wanted, mode.modeIndex);
    if (!choice) {
        return false;
    }
    mode = displayModeOf(*adapter, choice->index);
    return choice->matched;
}

void SwapChain::refreshDisplayModes()
{
    displayModes_.clear();
    const ari::AdapterInfo* adapter = selectedAdapterInfo();
    if (adapter == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < adapter->modes.size(); ++i) {
        displayModes_.push_back(displayModeOf(*adapter, i));
    }
}

bool SwapChain::setExclusivePresentation(bool exclusive)
{
    return changeDisplayModeNow(exclusive ? WindowMode::EXCLUSIVE_FULLSCREEN : WindowMode::WINDOWED);
}

bool SwapChain::changeDisplayModeNow(WindowMode mode)
{
    fillPresentationParameters(mode);
    const ari::OpStatus status = context_.changeDisplayMode(presentParameters);
    return !(ari::failed(status) && context_.deviceStatus >= 0);
}

bool SwapChain::applyModeNow(const DisplayMode& mode, uint32_t flags)
{
    return applyMode(mode, WindowMode::EXCLUSIVE_FULLSCREEN, flags);
}

bool SwapChain::applyModeNow(WindowMode mode, uint32_t flags)
{
    return applyMode(displayMode, mode, flags);
}

bool SwapChain::applyCurrentMode(uint32_t flags)
{
    return applyMode(displayMode, controller_.currentState().mode(), flags);
}

bool SwapChain::applyMode(const DisplayMode& mode, WindowMode windowMode, uint32_t flags)
{
    if (context_.inFrame || applyingMode) {
        OV_LOG_TEXT(Logging::Level::Trace, "Other",
                    "Moo::SwapChain::applyModeNow: is inside a frame or apply mode! returning\n");
        return false;
    }
    // The reset may rewrite displayMode, which `mode` may name.
    const DisplayMode requested = mode;
    applyingMode = true;
    const bool result = context_.resetDevice(requested, windowMode, (flags & 1) != 0);
    applyingMode = false;
    if (context_.deviceStatus < 0) {
        controller_.scheduleModeChange(OV::Windowing::kDeferred);
    }
    desktopBitsPerPixel = controller_.desktopBitsPerPixel();
    return result;
}

void SwapChain::fillPresentationParameters(WindowMode mode)
{
    const ari::AdapterInfo* adapter = selectedAdapterInfo();
    presentParameters = {};
    if (mode != WindowMode::WINDOWED && mode != WindowMode::BORDERLESS) {
        presentParameters.windowed = false;
        closestExclusiveFullscreenDisplayMode(displayMode);
        presentParameters.width = displayMode.width;
        presentParameters.height = displayMode.height;
        presentParameters.backBufferFormat = displayMode.format;
        presentParameters.refreshRate = displayMode.refreshRate;
    } else {
        presentParameters.windowed = true;
        const OV::Windowing::WindowGeometry placement = controller_.stateFor(mode).computeGeometry(controller_);
        if ((placement.flags & 4) != 0) {
            const Render::Rect client = controller_.clientRect();
            presentParameters.width = static_cast<uint32_t>(client.width());
            presentParameters.height = static_cast<uint32_t>(client.height());
        }
        presentParameters.backBufferFormat = adapter != nullptr ? adapter->currentMode.format : 0;
        presentParameters.refreshRate = 0;
        if (windowedWidthOverride != 0 && adapter != nullptr) {
            // An undefined placement keeps the window where it is.
            const Render::Rect window =
                placement.clientRect.isUndefined() ? controller_.clientRect() : placement.clientRect;
            const BackBufferSize size = overriddenWindowedSize(windowedWidthOverride, windowedHeightOverride,
                                                               window.width(), window.height(), *adapter);
            presentParameters.width = size.width;
            presentParameters.height = size.height;
        }
    }
    presentParameters.waitVSync = waitVSync ? 1 : 0;

    const ari::device::Interface* device = context_.device();
    const auto x8 = static_cast<uint32_t>(ari::TextureFormat::X8R8G8B8);
    if (presentParameters.backBufferFormat == x8 && device != nullptr) {
        if (device->checkRenderTargetFormat(ari::TextureFormat::A8R8G8B8)) {
            presentParameters.backBufferFormat = static_cast<uint32_t>(ari::TextureFormat::A8R8G8B8);
            OV_LOG_TEXT(Logging::Level::Info, "Other", "This adapter supports A8R8G8B8 back buffers\n");
        } else {
            OV_LOG_TEXT(Logging::Level::Info, "Other", "This adapter does not support A8R8G8B8 back buffers\n");
        }
    }
    if (context_.deviceStatus < 0 || device == nullptr) {
        // A lost device is not asked.
        depthStencilFormat = stencilAvailable ? ari::TextureFormat::D24S8 : ari::TextureFormat::D16;
    } else {
        depthStencilFormat = context_.chooseDepthStencilFormat(
            static_cast<ari::TextureFormat>(presentParameters.backBufferFormat), stencilRequired, stencilAvailable);
    }
    presentParameters.bufferCount = tripleBuffering ? 2 : 1;
    presentParameters.multiSampleType = 0;
    presentParameters.multiSampleQuality = 0;
    presentParameters.window = controller_.window().handle();
}

void SwapChain::createBackBufferViews()
{
    std::shared_ptr<ari::Texture> texture(context_.createBackBufferTexture().release(), RenderContextDeleter{});
    std::shared_ptr<ari::ResourceView> view;
    if (texture && !texture->levels.empty()) {
        view = shared(context_.createRenderTargetView(*texture, texture->levels[0].format, 0, 0));
    }
    backBuffer = {texture, view, {texture.get(), 0, 0}};
    backBufferDesc = texture && !texture->levels.empty() ? texture->levels[0] : ari::SurfaceDesc{};

    std::shared_ptr<ari::Texture> depth(
        context_
            .createRenderTargetTexture(backBufferDesc.width, backBufferDesc.height, 1, ari::bind::depthStencil,
                                       depthStencilFormat, backBufferDesc.multiSampleType,
                                       backBufferDesc.multiSampleQuality)
            .release(),
        RenderContextDeleter{});
    std::shared_ptr<ari::ResourceView> depthView;
    if (depth && !depth->levels.empty()) {
        depthView = shared(context_.createDepthStencilView(*depth, depth->levels[0].format, 0, 0));
    }
    depthBuffer = {depth, depthView, {depth.get(), 0, 0}};
}

void SwapChain::releaseBackBufferViews()
{
    backBuffer.view.reset();
    backBuffer.texture.reset();
    backBuffer.subResource = {};
    depthBuffer.view.reset();
    depthBuffer.texture.reset();
    depthBuffer.subResource = {};
}

void SwapChain::updateBackBufferDescs()
{
    backBufferDesc =
        backBuffer.texture && !backBuffer.texture->levels.empty() ? backBuffer.texture->levels[0] : ari::SurfaceDesc{};
    if (depthBuffer.texture && !depthBuffer.texture->levels.empty()) {
        depthBufferDesc = depthBuffer.texture->levels[0];
    }
    halfWidth = static_cast<float>(backBufferDesc.width) * 0.5f;
    halfHeight = static_cast<float>(backBufferDesc.height) * 0.5f;
}

} // namespace Moo
