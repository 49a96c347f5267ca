// The render context's device reset and its back-buffer services.

#include <cfloat>
#include <cmath>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "moo/device_callback.h"
#include "moo/hardware_info.h"
#include "moo/render_context.h"

namespace Moo {

namespace {

constexpr int resetAttempts = 5;

} // namespace

void RenderContext::fitCameraToOutput(float aspect)
{
    screenAspect = aspect;
    if (std::fabs(screenAspect - camera.aspect) >= FLT_EPSILON) {
        camera.setPerspective(camera.fov, screenAspect, camera.nearPlane, camera.farPlane);
    }
    const float output = outputAspect();
    if (std::fabs(output - camera.aspect) >= FLT_EPSILON) {
        camera.setPerspective(camera.fov, output, camera.nearPlane, camera.farPlane);
    }
}

bool RenderContext::resetDevice(const DisplayMode& displayMode, WindowMode windowMode, bool nonBlocking)
{
    const DisplayMode wanted = displayMode;
    const bool recreate = deviceStatus < 0;
    if (inFrame || controller_ == nullptr || !swapChain) {
        return false;
    }
    const WindowMode previousMode = this->windowMode();
    if (recreate) {
        if (nonBlocking) {
            return false;
        }
        OV_LOG_TEXT(Logging::Level::Notice, "Moo", "RenderContext::resetDevice: waiting for background tasks...\n");
        OV_LOG_TEXT(Logging::Level::Notice, "Moo", "RenderContext::resetDevice: recreating device...\n");
        if (windowMode == WindowMode::EXCLUSIVE_FULLSCREEN) {
            // Back to exclusive full screen at the next frame start.
            windowMode = WindowMode::BORDERLESS;
            controller_->scheduleExclusiveFullscreen(OV::Windowing::kDeferred);
        }
    }
    controller_->monitorTracker().refresh();
    if (!initialised || !device()->isDeviceReady()) {
        return false;
    }
    {
        std::unique_lock lock(contextLock);
        submitImmediateCommandList();
    }
    submission_->waitUntilIdle();
    const bool force = recreate || device()->resetReleasesAllResources();
    DeviceCallback::broadcastDeleteResolutionDependent();
    OV_LOGF(Logging::Level::Trace, "Moo", "Moo::RenderContext::resetDevice() -- releaseUnmanaged(%d)\n", force ? 1 : 0);
    releaseUnmanaged(force);
    if (recreate) {
        DeviceCallback::broadcastDeleteManaged();
    }

    for (int attemptsLeft = resetAttempts; attemptsLeft >= 1; --attemptsLeft) {
        swapChain->releaseBackBufferViews();
        const int32_t selected = device()->selectedAdapter();
        const ari::AdapterInfo* adapter = selected >= 0 ? device()->adapterInfo(selected) : nullptr;
        // A stale mode index keeps the mode the swap chain has.
        if (adapter != nullptr && wanted.modeIndex < adapter->modes.size()) {
            swapChain->displayMode = wanted;
        }
        swapChain->fillPresentationParameters(windowMode);
        const ari::OpStatus status = resetDeviceInternal(swapChain->presentParameters, windowMode, recreate);
        swapChain->deviceResetEvent.raise(*swapChain, !ari::failed(status));
        if (!ari::failed(status)) {
            break;
        }
        if (attemptsLeft == 1) {
            OV_LOGF(Logging::Level::Error, "Moo", "Moo::RenderContext::resetDevice: resetDeviceInternal failed: %s\n",
                    ari::errorCodeToString(status).c_str());
            return false;
        }
        if (attemptsLeft == 2 && windowMode == WindowMode::EXCLUSIVE_FULLSCREEN) {
            OV_LOG_TEXT(Logging::Level::Error, "Moo",
                        "Moo::RenderContext::resetDevice: FALLBACK TO WINDOWED after failing to acquire exclusive "
                        "fullscreen.\n");
            windowMode = WindowMode::WINDOWED;
        }
    }

    controller_->centreCursorOnWindowMonitor();
    videoMemoryInfo = queryVideoMemory();
    OV_LOGF(Logging::Level::Info, "Moo",
            "Moo::RenderContext::resetDevice - available video memory after reset: %zuMB\n",
            videoMemoryInfo.availableVideoMemory);
    swapChain->createBackBufferViews();
    swapChain->updateBackBufferDescs();
    if (recreate) {
        DeviceCallback::broadcastCreateManaged();
    }
    OV_LOGF(Logging::Level::Trace, "Moo", "Moo::RenderContext::resetDevice() -- createUnmanaged(%d)\n", force ? 1 : 0);
    createUnmanaged(force);
    DeviceCallback::broadcastCreateResolutionDependent(static_cast<int32_t>(swapChain->width()),
                                                       static_cast<int32_t>(swapChain->height()));
    const ari::SurfaceDesc backBuffer = getBackBufferDesc();
    if (backBuffer.height != 0) {
        fitCameraToOutput(static_cast<float>(backBuffer.width) / static_cast<float>(backBuffer.height));
    }
    controller_->setFocus();
    if (recreate) {
        OV_LOG_TEXT(Logging::Level::Notice, "Moo", "RenderContext::resetDevice: device was recreated\n");
    } else {
        controller_->setForeground();
    }
    swapChain->modeAppliedEvent.raise(
        *swapChain, OV::Windowing::ModeApplied{static_cast<int32_t>(previousMode), static_cast<int32_t>(windowMode)});
    return true;
}

ari::OpStatus RenderContext::resetDeviceInternal(const ari::PresentParameters& parameters, WindowMode windowMode,
                                                 bool recreate)
{
    commitDeletions();
    processCommittedDeletions();
    destroyCommittedQuerySets();
    queueClearState();
    const auto width = static_cast<int32_t>(parameters.width);
    const auto height = static_cast<int32_t>(parameters.height);
    swapChain->modeChangeStartingEvent.raise(*swapChain, OV::Windowing::ModeChangeStart{windowMode, width, height});
    bool ok = true;
    if (!recreate) {
        const ari::OpStatus status = changeDisplayMode(parameters);
        ok = !ari::failed(status);
        if (!ok) {
            OV_LOGF(Logging::Level::Warning, "Moo",
                    "Moo::RenderContext::resetDeviceInternal: device mode change failed: %s\n",
                    ari::errorCodeToString(status).c_str());
        }
    }
    swapChain->modeChangeFinishedEvent.raise(*swapChain,
                                             OV::Windowing::ModeChangeFinish{windowMode, width, height, ok});
    OV_LOG_TEXT(Logging::Level::Info, "Moo", "Moo::RenderContext::resetDeviceInternal - trying to reset.\n");
    return onGPUSubmissionThread(
        BlockUntilGPUThreadDone::Yes,
        [this, &parameters, recreate](ari::device::Interface& device) {
            ari::OpStatus result;
            if (recreate) {
                device.selectAdapterOutput(static_cast<uint32_t>(device.selectedAdapter()));
                result = device.initAdapterOutput(parameters);
            } else {
                result = device.reset(parameters);
            }
            deviceStatus.exchange(device.getDeviceStatus());
            return result;
        },
        "resetDeviceInternal");
}

DeviceHandle<ari::Texture> RenderContext::createBackBufferTexture()
{
    ari::SurfaceDesc desc;
    ari::OpStatus status = onGPUSubmissionThread(
        BlockUntilGPUThreadDone::Yes,
        [&desc](ari::device::Interface& device) { return device.getBackBufferDesc(desc); }, "createBackBufferTexture");
    if (ari::failed(status)) {
        CRITICAL_MSG("Unable to get back buffer desc. (reason = %s).\n", ari::errorCodeToString(status).c_str());
    }
    auto texture = std::make_unique<ari::Texture>(ari::ResourceType::Texture2D);
    texture->levels = {desc};
    status = onGPUSubmissionThread(
        BlockUntilGPUThreadDone::Yes,
        [&texture](ari::device::Interface& device) { return device.createBackBufferTexture(*texture); },
        "createBackBufferTexture");
    if (ari::failed(status)) {
        CRITICAL_MSG("Unable to get back buffer. (reason = %s).\n", ari::errorCodeToString(status).c_str());
    }
    return DeviceHandle<ari::Texture>(texture.release());
}

std::unique_ptr<ResIL::Image> RenderContext::createResILImage(const ari::TextureSubResource& subResource)
{
    if (subResource.texture == nullptr || subResource.mip >= subResource.texture->levels.size()) {
        return nullptr;
    }
    const ari::SurfaceDesc desc = subResource.texture->levels[subResource.mip];
    if (desc.format != ari::TextureFormat::A8R8G8B8 && desc.format != ari::TextureFormat::X8R8G8B8) {
        OV_LOG_TEXT(Logging::Level::Error, "Moo",
                    "ResILImage::createResILImage only A8R8G8B8 and X8R8G8B8 image formats are supported\n");
        return nullptr;
    }
    auto image = std::make_unique<ResIL::Image>();
    bool filled = false;
    const ari::TextureReader reader = [&](const ari::TextureSubResource&, const ari::LockedTextureBox& box) {
        filled = image->fill(box.data, box.rowPitch, desc.width, desc.height, 4);
    };
    ari::OpStatus status = ari::status::fail;
    if (device()->needsStagingForReadback(desc.usage)) {
        DeviceHandle<ari::Texture> staging =
            createTexture2D(nullptr, desc.width, desc.height, 1, 1, ari::cpuAccess::read | ari::cpuAccess::write, 0,
                            desc.format, ari::usage::staging);
        if (!staging) {
            return nullptr;
        }
        const ari::TextureSubResource stagingSubResource{staging.get(), 0, 0};
        status = readbackTexture(subResource, &stagingSubResource, reader);
    } else {
        status = readbackTexture(subResource, nullptr, reader);
    }
    // An image the reader could not fill is no image.
    return !ari::failed(status) && filled ? std::move(image) : nullptr;
}

} // namespace Moo
