#include "moo/render_context.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "cstdmf/simple_thread.h"
#include "cstdmf/string_conversion.h"
#include "locale/translator.h"
#include "moo/device_managers.h"
#include "moo/hardware_info.h"
#include "win32/win32.h"

namespace Moo {

namespace {

RenderContext* theInstance = nullptr;

// The render context `create` made; `destroy` ends it.
std::unique_ptr<RenderContext>& createdInstance()
{
    static std::unique_ptr<RenderContext> context;
    return context;
}

constexpr uint64_t immediateListPageSize = 0x200000;
constexpr size_t immediateListCapacity = 64;
constexpr uint32_t eventQuery = 3;
constexpr ari::OpStatus queryNotReady = 1;
// A query still not done after this long never will be: its waits give up
// instead of holding the owning thread for ever.
std::atomic<int64_t> queryWaitLimitMs{5000};

void pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Polls a query until it is ready, the device is removed or the wait
// limit passes; answers the last status and the data.
ari::QueryResult pollQuery(ari::device::Interface& device, ari::Query& query)
{
    const auto limit = std::chrono::milliseconds(queryWaitLimitMs.load());
    const auto deadline = std::chrono::steady_clock::now() + limit;
    ari::QueryResult result;
    for (;;) {
        device.getQueryData(query, result, true);
        if (result.status != queryNotReady || device.getDeviceRemovedStatus() < 0) {
            return result;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            OV_LOGF(Logging::Level::Error, "Moo",
                    "RenderContext: a GPU query did not complete within %d ms, no longer waiting for it\n",
                    static_cast<int>(limit.count()));
            return result;
        }
        pause();
    }
}

uint32_t clearStateCallback(ari::device::Interface& device, const ari::RenderCallbackArgs*)
{
    device.clearState();
    return 0;
}

uint32_t frameQueryWait(ari::device::Interface& device, const ari::RenderCallbackArgs* args)
{
    ari::Query* query = nullptr;
    std::memcpy(&query, args->payload->data, sizeof query);
    if (query != nullptr) {
        pollQuery(device, *query);
    }
    return 0;
}

uint32_t mipLevelCount(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    for (uint32_t size = std::max(width, height); size > 1; size >>= 1) {
        ++levels;
    }
    return levels;
}

std::vector<ari::SurfaceDesc> textureLevels(ari::ResourceType kind, uint32_t width, uint32_t height, uint32_t depth,
                                            uint32_t mipCount, uint32_t cpuAccess, uint32_t bindFlags,
                                            ari::TextureFormat format, uint32_t usage)
{
    if (mipCount == 0) {
        mipCount = mipLevelCount(width, height);
    }
    std::vector<ari::SurfaceDesc> levels;
    for (uint32_t i = 0; i < mipCount; ++i) {
        ari::SurfaceDesc level;
        level.format = format;
        level.type = static_cast<uint32_t>(kind);
        level.cpuAccess = cpuAccess;
        level.bindFlags = bindFlags;
        level.usage = usage;
        level.width = std::max(width >> std::min(i, 31u), 1u);
        level.height = std::max(height >> std::min(i, 31u), 1u);
        level.depth = kind == ari::ResourceType::VolumeTexture ? std::max(depth >> std::min(i, 31u), 1u) : 1;
        levels.push_back(level);
    }
    return levels;
}

} // namespace

void RenderContextDeleter::operator()(ari::Resource* resource) const
{
    if (resource == nullptr) {
        return;
    }
    if (RenderContext* context = RenderContext::instance()) {
        context->pushPendingDeletion(resource);
    } else {
        // No device is left to release the native object.
        delete resource;
    }
}

size_t RenderContext::TicketHash::operator()(uint32_t ticket) const
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (int i = 0; i < 4; ++i) {
        hash = (hash ^ ((ticket >> (8 * i)) & 0xFF)) * 0x100000001b3ull;
    }
    return static_cast<size_t>(hash);
}

RenderContext::RenderContext(bool synchronous, GPUDeviceSubmission::DeviceFactory factory)
    : submission_(std::make_unique<GPUDeviceSubmission>(synchronous, std::move(factory)))
{
}

RenderContext::~RenderContext()
{
    // An init that found no outputs still built the swap chain the window
    // controller points at.
    if (initialised || swapChain) {
        fini();
    }
    submission_->waitUntilIdle();
    renderCommandContext.reset();
    immediateCommandList.reset();
    identityBuffer.reset();
    for (auto& query : frameQueries) {
        query.reset();
    }
    commitDeletions();
    processCommittedDeletions();
    destroyCommittedQuerySets();
    if (theInstance == this) {
        setInstance(nullptr);
    }
    submission_.reset();
}

RenderContext* RenderContext::instance()
{
    return theInstance;
}

void RenderContext::setInstance(RenderContext* context)
{
    theInstance = context;
    // The process's render context takes its own steps around the device
    // callbacks' broadcasts.
    DeviceCallback::setOwner(context);
}

void RenderContext::setQueryWaitLimit(std::chrono::milliseconds limit)
{
    queryWaitLimitMs = limit.count();
}

bool RenderContext::startDevice(ari::GraphicsAPI api, bool allowFlipSwapEffect, bool debugRuntime)
{
    graphicsAPI = api;
    OV_LOGF(Logging::Level::Info, "Moo", "Using graphics API: %s\n", ari::deviceTypeName(api));
    DeviceStartRecord record;
    record.api = api;
    if (api == ari::GraphicsAPI::Direct3D11) {
        record.featureLevels = 4;
        record.allowFlipSwapEffect = allowFlipSwapEffect;
        record.debugRuntime = debugRuntime;
    } else if (api != ari::GraphicsAPI::Null) {
        OV_LOG_TEXT(Logging::Level::Error, "Moo", "Moo::RenderContext::init(): Unsupported Graphics API\n");
        return false;
    }
    submission_->init(record);
    if (submission_->device() == nullptr) {
        OV_LOGF(Logging::Level::Error, "Moo", "Failed initializing a GPU device interface: %s\n",
                ari::errorCodeToString(ari::status::fail));
        return false;
    }
    renderThreadId = SimpleThread::currentId();
    return true;
}

void RenderContext::createCommandLists()
{
    immediateCommandList = std::make_unique<ari::CommandList>(immediateListCapacity, immediateListPageSize);
    renderCommandContext =
        std::make_unique<RenderCommandContext>(mainContextPassKind, immediateListCapacity, immediateListPageSize);
}

bool RenderContext::deviceReady() const
{
    return initialised && device() != nullptr && device()->isDeviceReady();
}

// --- Start-up and shutdown ------------------------------------------------

bool RenderContext::create(ari::GraphicsAPI api, OV::Windowing::WindowController& controller,
                           DataSectionPtr preferences)
{
    destroy();
    createdInstance() = std::make_unique<RenderContext>(disableRenderThread);
    setInstance(createdInstance().get());
    renderContextInitialised = createdInstance()->init(api, controller, std::move(preferences));
    return renderContextInitialised;
}

void RenderContext::destroy()
{
    // The destructor finishes what is still started.
    createdInstance().reset();
    renderContextInitialised = false;
}

bool RenderContext::init(ari::GraphicsAPI api, OV::Windowing::WindowController& controller, DataSectionPtr preferences)
{
    if (initialised) {
        return true;
    }
    fullscreenQuad = std::make_unique<FullscreenQuad>();
    const bool allowFlipSwapEffect = preferences && preferences->readBool("allowFlipSwapEffect", false);
    const bool debugRuntime = preferences && preferences->readBool("debugRuntime", false);
    if (!startDevice(api, allowFlipSwapEffect, debugRuntime)) {
        return false;
    }
    controller_ = &controller;
    swapChain = std::make_unique<SwapChain>(*this, controller);
    swapChain->deviceApiEvent.raise(*swapChain, swapChain->deviceApi());

    if (initAdapters(controller)) {
        initialised = true;
    } else {
        OV_LOG_TEXT(Logging::Level::Error, "Moo",
                    "Moo::RenderContext::init(): No hardware rasterisation devices found.\n");
    }
    renderTargetCache = std::make_unique<RenderTargetCache>();
    effectInterface = std::make_unique<EffectInterface>(*this);
    viewConstants = std::make_unique<ViewConstants>(*effectInterface);
    if (!ResIL::isInitialised()) {
        const ResIL::Option option{0x603, 0x602};
        ResIL::init(&std::malloc, &std::free, &option, 1);
    }
    ringVertexBuffer = std::make_unique<RingVertexBuffer>();
    ringIndexBuffer = std::make_unique<RingIndexBuffer>();
    identityBuffer.reset();
    return initialised;
}

bool RenderContext::initAdapters(OV::Windowing::WindowController& controller)
{
    const uint32_t count = device()->adapterCount();
    for (uint32_t i = 0; i < count; ++i) {
        ari::MonitorInfo monitor;
        if (!device()->getMonitorInfo(i, monitor)) {
            CRITICAL_MSG("RenderContext::init() - could not get monitor info for adapter output %d.\n",
                         static_cast<int>(i));
        }
        controller.monitorTracker().monitors().push_back(std::move(monitor));
    }
    controller.window().displayChangeEvent.subscribe(this, &RenderContext::onDisplayChange);
    return count > 0;
}

void RenderContext::onDisplayChange(void* user, OV::Windowing::Window&, const uint8_t&)
{
    static_cast<RenderContext*>(user)->refreshMonitors();
}

int32_t RenderContext::refreshMonitors()
{
    const uint32_t count = device()->adapterCount();
    std::vector<ari::MonitorInfo>& monitors = controller_->monitorTracker().monitors();
    for (uint32_t i = 0; i < count; ++i) {
        ari::MonitorInfo monitor;
        if (device()->getMonitorInfo(i, monitor)) {
            // An output that appeared since start-up gets its record.
            if (i >= monitors.size()) {
                monitors.resize(i + 1);
            }
            monitors[i] = std::move(monitor);
        } else if (i < monitors.size()) {
            monitors[i] = ari::MonitorInfo{};
        }
    }
    return static_cast<int32_t>(count);
}

bool RenderContext::createDevice(uint32_t adapterIndex, const DisplayMode& displayMode, WindowMode windowMode)
{
    // Without a device interface (init failed) there is nothing to create.
    if (device() == nullptr || !swapChain || (initialised && device()->isDeviceReady())) {
        return false;
    }
    if (ari::failed(onGPUSubmissionThread(
            BlockUntilGPUThreadDone::Yes,
            [adapterIndex](ari::device::Interface& device) { return device.selectAdapterOutput(adapterIndex); },
            "createDevice"))) {
        return false;
    }
    swapChain->displayMode = displayMode;
    swapChain->stencilRequired = true;
    swapChain->fillPresentationParameters(windowMode);
    swapChain->refreshDisplayModes();
    const auto window = static_cast<win32::HWND>(swapChain->presentParameters.window);
    submission_->setMessagePump([window] {
        win32::MSG message;
        while (win32::PeekMessageW(&message, window, 0, 0, win32::PM_REMOVE) != 0) {
            win32::DispatchMessageW(&message);
        }
    });

    const ari::PresentParameters parameters = swapChain->presentParameters;
    const ari::OpStatus created = onGPUSubmissionThread(
        BlockUntilGPUThreadDone::Yes,
        [&parameters](ari::device::Interface& device) { return device.initAdapterOutput(parameters); }, "createDevice");
    if (ari::failed(created)) {
        OV_LOG_TEXT(Logging::Level::Warning, "Moo", "Moo::RenderContext::createDevice: Unable to create device");
        maxAnisotropy = 0;
        beginSceneCount = 0;
        return false;
    }
    swapChain->createBackBufferViews();
    if (win32::IsWindow(window) != 0) {
        swapChain->desktopBitsPerPixel = controller_->desktopBitsPerPixel();
    }
    if (windowMode == WindowMode::EXCLUSIVE_FULLSCREEN && device()->resetReleasesAllResources()) {
        controller_->scheduleModeChange(0);
    }

    const ari::AdapterInfo& adapter = *device()->adapterInfo(static_cast<uint32_t>(device()->selectedAdapter()));
    if (adapter.shaderModel < 5) {
        std::u16string text;
        ov_utf8ToWideString(Locale::translate("IDS_INITIALIZATION_FAILED_SYSTEM_REQUIREMENTS_MISMATCH"), text);
        win32::MessageBoxW(nullptr, text, u"Error", 0);
        CRITICAL_MSG("Moo::RenderContext::createDevice: shader model 5.0 is not supported by hardware!\n");
    }
    maxAnisotropy = adapter.maxAnisotropy;
    beginSceneCount = 0;
    gpuVendorClass(true);
    videoMemoryInfo = queryVideoMemory();
    OV_LOGF(Logging::Level::Info, "Moo", "RenderContext::createDevice - available video memory after create: %zuMB\n",
            videoMemoryInfo.availableVideoMemory);
    swapChain->updateBackBufferDescs();

    immediateCommandList = std::make_unique<ari::CommandList>(immediateListCapacity, immediateListPageSize);
    renderCommandContext =
        createRenderCommandContext(mainContextPassKind, immediateListCapacity, immediateListPageSize);
    if (screenAspect == 0.f && swapChain->halfHeight != 0.f) {
        screenAspect = swapChain->halfWidth / swapChain->halfHeight;
    }
    const ari::SurfaceDesc backBuffer = getBackBufferDesc();
    if (backBuffer.height != 0) {
        const float aspect = static_cast<float>(backBuffer.width) / static_cast<float>(backBuffer.height);
        if (std::fabs(aspect - camera.aspect) >= FLT_EPSILON) {
            camera.setPerspective(camera.fov, aspect, camera.nearPlane, camera.farPlane);
        }
    }
    while (win32::ShowCursor(0) >= 0) {
    }
    requestCursorVisible(false);

    EffectManager::createIfAbsent();
    TextureManager::createIfAbsent();
    VisualManager::createIfAbsent();
    MaterialManager::createIfAbsent();
    GeometryManager::createIfAbsent();

    DeviceCallback::broadcastCreateManaged();
    createUnmanaged(true);
    DeviceCallback::broadcastCreateResolutionDependent(static_cast<int32_t>(swapChain->width()),
                                                       static_cast<int32_t>(swapChain->height()));
    deviceGeneration = 3;

    const GraphicsSettingPtr msaa = preferences::graphics::readMsaaMode([this](uint32_t sampleCount) {
        uint32_t qualityLevels = 0;
        return device()->checkMultiSampleType(outputFormat(), sampleCount, qualityLevels);
    });
    // The setting was looked up (and a missing one reported) once above.
    listen(msaa, &RenderContext::onMSAAModeChanged);
    uint32_t sampleCount = 0;
    if (msaa && msaa->activeOption() >= 0 && static_cast<size_t>(msaa->activeOption()) < msaa->options().size()) {
        sampleCount = preferences::graphics::msaaSampleCount(msaa->options()[msaa->activeOption()]);
    }
    setMultiSampleType(sampleCount);
    setUpTextureFiltering();
    OV_LOGF(Logging::Level::Notice, "Moo", "Game is running on %s\n", adapter.description.c_str());
    return true;
}

bool RenderContext::checkDevice()
{
    if (deviceStatus >= 0) {
        return true;
    }
    OV_LOG_TEXT(Logging::Level::Error, "Moo",
                "RenderContext::checkDevice: device was lost - scheduling device reset\n");
    if (swapChain) {
        swapChain->deviceCheckEvent.raise(*swapChain, 0);
    }
    if (controller_ != nullptr) {
        controller_->scheduleModeChange(OV::Windowing::kDeferred);
    }
    return false;
}

OV::Windowing::WindowMode RenderContext::windowMode() const
{
    return controller_ != nullptr ? controller_->currentState().mode() : WindowMode::WINDOWED;
}

ari::TextureFormat RenderContext::outputFormat() const
{
    if (windowMode() == WindowMode::EXCLUSIVE_FULLSCREEN && swapChain) {
        return static_cast<ari::TextureFormat>(swapChain->displayMode.format);
    }
    const int32_t selected = device()->selectedAdapter();
    const ari::AdapterInfo* adapter = selected >= 0 ? device()->adapterInfo(selected) : nullptr;
    return adapter != nullptr ? static_cast<ari::TextureFormat>(adapter->currentMode.format)
                              : ari::TextureFormat::UNKNOWN;
}

void RenderContext::setMultiSampleType(uint32_t sampleCount)
{
    if (deviceReady()) {
        // Asked so the device knows the count; the answer is not needed.
        uint32_t qualityLevels = 0;
        device()->checkMultiSampleType(outputFormat(), sampleCount, qualityLevels);
    }
    msaaSampleCount = sampleCount;
}

void RenderContext::onMSAAModeChanged(int32_t optionIndex)
{
    uint32_t sampleCount = 0;
    const GraphicsSettingPtr msaa = GraphicsSetting::getFromLabel("MSAA_MODE");
    if (msaa && optionIndex >= 0 && static_cast<size_t>(optionIndex) < msaa->options().size()) {
        sampleCount = preferences::graphics::msaaSampleCount(msaa->options()[optionIndex]);
    }
    setMultiSampleType(sampleCount);
    if (deviceReady() && controller_ != nullptr) {
        controller_->scheduleModeChange(0);
    }
}

void RenderContext::createDeviceObjects()
{
    DeviceCallback::broadcastCreateManaged();
    createUnmanaged(true);
    DeviceCallback::broadcastCreateResolutionDependent(swapChain ? static_cast<int32_t>(swapChain->width()) : 0,
                                                       swapChain ? static_cast<int32_t>(swapChain->height()) : 0);
}

void RenderContext::releaseDevice()
{
    while (win32::ShowCursor(1) < 0) {
    }
    requestCursorVisible(true);
    DeviceCallback::broadcastDeleteResolutionDependent();
    releaseUnmanaged(true);
    DeviceCallback::broadcastDeleteManaged();
    if (swapChain) {
        swapChain->releaseBackBufferViews();
    }
    if (deviceReady()) {
        queueClearState();
        std::unique_lock lock(contextLock);
        submitImmediateCommandList();
    }
    submission_->waitUntilIdle();
    {
        std::unique_lock lock(contextLock);
        if (immediateCommandList) {
            immediateCommandList->clear();
            immediateCommandList->memory.reset();
        }
    }
    if (renderCommandContext) {
        renderCommandContext->clearCommands();
    }
    commitDeletions();
    processCommittedDeletions();
    destroyCommittedQuerySets();
}

void RenderContext::fini()
{
    if (controller_ != nullptr) {
        controller_->window().displayChangeEvent.unsubscribe(this, &RenderContext::onDisplayChange);
    }
    if (swapChain) {
        // The controller forgets the swap chain when told it is released.
        swapChain->releasedEvent.raise(*swapChain, 0);
        swapChain.reset();
    }
    fullscreenQuad.reset();
    VisualManager::instance().reset();
    renderTargetCache.reset();
    viewConstants.reset();
    effectInterface.reset();
    EffectManager::instance().reset();
    MaterialManager::instance().reset();
    GeometryManager::instance().reset();
    TextureManager::instance().reset();
    // The main recording context is a device callback itself: freed
    // before the leak report, which names only what others left alive.
    submission_->waitUntilIdle();
    renderCommandContext.reset();
    DeviceCallback::fini();
    ringVertexBuffer.reset();
    ringIndexBuffer.reset();
    identityBuffer.reset();
    submission_->waitUntilIdle();
    immediateCommandList.reset();
    commitDeletions();
    processCommittedDeletions();
    destroyCommittedQuerySets();
    initialised = false;
}

bool RenderContext::supportsFormatUsage(ari::TextureFormat format, uint32_t bindFlags) const
{
    return deviceReady() && device()->checkFormatSupport(bindFlags, 1, format);
}

void RenderContext::queueClearState()
{
    const uint64_t noPayload = 0;
    addRenderCallback(false, clearStateCallback, &noPayload, sizeof noPayload, false);
}

// --- Frame and present -----------------------------------------------------

void RenderContext::nextFrame()
{
    const uint32_t frame = ++frameCounter;
    camera.storePreviousFrame();
    submission_->trimFrame(frame);
}

ari::OpStatus RenderContext::beginScene()
{
    ++beginSceneCount;
    return ari::status::ok;
}

ari::OpStatus RenderContext::endScene()
{
    if (beginSceneCount.fetch_sub(1) <= 0) {
        beginSceneCount = 0;
        return ari::status::invalidCall;
    }
    return ari::status::ok;
}

ari::OpStatus RenderContext::onGPUSubmissionThread(BlockUntilGPUThreadDone block,
                                                   const GPUDeviceSubmission::InvokeFunction& function,
                                                   const char* label)
{
    if (block == BlockUntilGPUThreadDone::No && submission_->threaded() && !submission_->onOwnerThread()) {
        submission_->addInvokeCallbackJob(function, label);
        return ari::status::ok;
    }
    return submission_->invokeAndWait(function, label);
}

ari::OpStatus RenderContext::present()
{
    if (beginSceneCount != 0) {
        OV_LOG_TEXT(Logging::Level::Debug, "Moo", "Failed to match BeginScene calls with EndScene calls\n");
        return ari::status::invalidCall;
    }
    queueClearState();
    if (presentSlot >= 0) {
        submission_->waitForHandle(presentSemaphores[presentSlot]);
    }
    commitDeletions();
    presentSlot = (presentSlot + 1) % 2;

    Semaphore* done = &presentSemaphores[presentSlot];
    const int32_t x = cursorX;
    const int32_t y = cursorY;
    const bool positionPending = cursorPositionPending;
    const bool visible = cursorVisible;
    const bool visibilityPending = cursorVisibilityPending;
    cursorPositionPending = false;
    cursorVisibilityPending = false;
    const ari::OpStatus result = onGPUSubmissionThread(
        BlockUntilGPUThreadDone::No,
        [this, done, x, y, positionPending, visible, visibilityPending](ari::device::Interface& device) {
            processCommittedDeletions();
            destroyCommittedQuerySets();
            if (positionPending) {
                device.setCursorPosition(x, y);
            }
            if (visibilityPending) {
                device.showCursor(visible);
            }
            device.clearState();
            const ari::OpStatus status = device.present();
            deviceStatus.exchange(device.getDeviceStatus());
            done->release();
            return status;
        },
        "present");

    if (swapChain) {
        swapChain->deviceCheckEvent.raise(*swapChain, 0);
        const int32_t selected = device()->selectedAdapter();
        if (const ari::AdapterInfo* adapter = selected >= 0 ? device()->adapterInfo(selected) : nullptr) {
            swapChain->selectedAdapterFlag = adapter->presentCapability;
        }
    }

    const uint32_t frame = frameCounter;
    ari::Query* awaited = frameQueries[(frame + 1) % 3].get();
    addRenderCallback(false, frameQueryWait, &awaited, sizeof awaited, false);
    {
        std::unique_lock lock(contextLock);
        if (immediateCommandList) {
            if (ari::Query* ended = frameQueries[frame % 3].get()) {
                immediateCommandList->append(ari::QueryEndCommand{ari::CommandType::QueryEnd, ended});
            }
            submitImmediateCommandList();
        }
    }
    return result;
}

ari::SurfaceDesc RenderContext::getBackBufferDesc()
{
    ari::SurfaceDesc desc;
    onGPUSubmissionThread(
        BlockUntilGPUThreadDone::Yes,
        [&desc](ari::device::Interface& device) { return device.getBackBufferDesc(desc); }, "getBackBufferDesc");
    return desc;
}

ari::OpStatus RenderContext::changeDisplayMode(const ari::PresentParameters& parameters)
{
    return onGPUSubmissionThread(
        BlockUntilGPUThreadDone::Yes,
        [this, &parameters](ari::device::Interface& device) {
            const ari::OpStatus status = device.changeDisplayMode(parameters);
            deviceStatus = device.getDeviceStatus();
            return status;
        },
        "changeDisplayMode");
}

void* RenderContext::deviceHandle()
{
    void* handle = nullptr;
    onGPUSubmissionThread(
        BlockUntilGPUThreadDone::Yes,
        [&handle](ari::device::Interface& device) {
            handle = device.deviceHandle();
            return ari::status::ok;
        },
        "deviceHandle");
    return handle;
}

float RenderContext::outputAspect() const
{
    if (useCameraAspect) {
        return camera.aspect;
    }
    const WindowMode mode = windowMode();
    bool followsWindow = mode == WindowMode::WINDOWED;
    if (mode == WindowMode::BORDERLESS && controller_ != nullptr) {
        const auto placement = controller_->borderlessState().placement;
        followsWindow = placement == OV::Windowing::BorderlessMode::WINDOWED_FIXED_SIZE ||
                        placement == OV::Windowing::BorderlessMode::WINDOWED_UNCONSTRAINED;
    }
    if (followsWindow && swapChain && swapChain->halfHeight != 0.f) {
        return swapChain->halfWidth / swapChain->halfHeight;
    }
    return screenAspect;
}

void RenderContext::addRenderCallback(bool submitNow, ari::RenderCallbackFunction callback, const void* payload,
                                      uint64_t payloadSize, bool saveState)
{
    std::unique_lock lock(contextLock);
    if (!immediateCommandList) {
        return;
    }
    void* copy = nullptr;
    if (payload != nullptr) {
        copy = immediateCommandList->allocate(payloadSize);
        std::memcpy(copy, payload, payloadSize);
    }
    immediateCommandList->addRenderCallback(callback, copy, payloadSize, nullptr, saveState);
    if (submitNow) {
        submitImmediateCommandListAndWait();
    }
}

void RenderContext::submitImmediateCommandList()
{
    if (immediateCommandList) {
        submission_->submit("", *immediateCommandList);
    }
}

void RenderContext::submitImmediateCommandListAndWait()
{
    submitImmediateCommandList();
    submission_->waitUntilIdle();
}

void RenderContext::flushImmediateCommandList()
{
    std::unique_lock lock(contextLock);
    submitImmediateCommandListAndWait();
}

void RenderContext::requestCursorVisible(bool visible)
{
    cursorVisible = visible;
    cursorVisibilityPending = true;
}

void RenderContext::requestCursorPosition(int32_t x, int32_t y)
{
    cursorX = x;
    cursorY = y;
    cursorPositionPending = true;
}

// --- Services --------------------------------------------------------------

std::unique_ptr<RenderCommandContext> RenderContext::createRenderCommandContext(int32_t passKind,
                                                                                size_t initialCommandCapacity,
                                                                                uint64_t initialPageSize)
{
    return std::make_unique<RenderCommandContext>(passKind, initialCommandCapacity, initialPageSize);
}

GraphicsSettingPtr RenderContext::addSettingListener(const std::string& label, void (RenderContext::*member)(int32_t))
{
    GraphicsSettingPtr setting = preferences::factory::graphics::setting::get(label);
    listen(setting, member);
    return setting;
}

void RenderContext::listen(const GraphicsSettingPtr& setting, void (RenderContext::*member)(int32_t))
{
    if (setting) {
        setting->addListener([this, member](int32_t optionIndex) { (this->*member)(optionIndex); });
    }
}

ari::TextureFormat RenderContext::chooseDepthStencilFormat(ari::TextureFormat backBufferFormat, bool stencilRequired,
                                                           bool& stencilAvailable) const
{
    using ari::TextureFormat;
    const auto acceptable = [&](TextureFormat candidate) {
        return device()->checkFormatSupport(ari::bind::depthStencil, 1, candidate) &&
               device()->checkDepthStencilMatch(backBufferFormat, candidate);
    };
    if (stencilRequired) {
        stencilAvailable = acceptable(TextureFormat::D24S8);
        return stencilAvailable ? TextureFormat::D24S8 : TextureFormat::D16;
    }
    static constexpr TextureFormat deepFirst[] = {TextureFormat::D32, TextureFormat::D24X8, TextureFormat::D24S8,
                                                  TextureFormat::D16};
    static constexpr TextureFormat shallowFirst[] = {TextureFormat::D16, TextureFormat::D24X8, TextureFormat::D32,
                                                     TextureFormat::D24S8};
    const bool thirtyTwoBit =
        backBufferFormat == TextureFormat::R8G8B8 || backBufferFormat == TextureFormat::A8R8G8B8 ||
        backBufferFormat == TextureFormat::X8R8G8B8 || backBufferFormat == TextureFormat::A2B10G10R10;
    for (TextureFormat candidate : thirtyTwoBit ? deepFirst : shallowFirst) {
        if (acceptable(candidate)) {
            return candidate;
        }
    }
    return TextureFormat::D16;
}

void RenderContext::setUpTextureFiltering()
{
    textureFilteringOptions.clear();
    GraphicsSettingPtr setting = preferences::factory::graphics::setting::get("TEXTURE_FILTERING");
    if (setting) {
        for (GraphicsSetting::Option& option : setting->options()) {
            const preferences::TextureFiltering filtering = preferences::graphics::readFiltering(option);
            option.isSupported = filtering.maxAnisotropy <= static_cast<uint32_t>(std::max(maxAnisotropy, 0));
            textureFilteringOptions.push_back(filtering);
        }
    }
    // The setting was looked up (and a missing one reported) once above.
    listen(setting, &RenderContext::onTextureFilteringChanged);
    if (setting) {
        onTextureFilteringChanged(setting->activeOption());
    }
}

void RenderContext::onTextureFilteringChanged(int32_t optionIndex)
{
    // An index outside the options keeps the filtering as it is.
    if (optionIndex >= 0 && static_cast<size_t>(optionIndex) < textureFilteringOptions.size()) {
        textureFiltering = textureFilteringOptions[optionIndex];
    }
}

// --- Unmanaged objects -----------------------------------------------------

void RenderContext::releaseUnmanaged(bool forceRelease)
{
    DeviceCallback::broadcastDeleteUnmanaged(forceRelease);
    onGPUSubmissionThread(
        BlockUntilGPUThreadDone::Yes,
        [forceRelease](ari::device::Interface& device) {
            device.releaseUnmanaged(forceRelease, nullptr);
            return ari::status::ok;
        },
        "releaseUnmanaged");
}

void RenderContext::createUnmanaged(bool forceRelease)
{
    onGPUSubmissionThread(
        BlockUntilGPUThreadDone::Yes,
        [forceRelease](ari::device::Interface& device) {
            device.createUnmanaged(forceRelease, nullptr);
            return ari::status::ok;
        },
        "createUnmanaged");
    DeviceCallback::broadcastCreateUnmanaged();
}

bool RenderContext::resetReleasesAllResources() const
{
    return device() != nullptr && device()->resetReleasesAllResources();
}

void RenderContext::releaseOwnUnmanaged()
{
    if (ringVertexBuffer) {
        ringVertexBuffer->releaseBuffer();
    }
    if (ringIndexBuffer) {
        ringIndexBuffer->releaseBuffer();
    }
    identityBuffer.reset();
    for (auto& query : frameQueries) {
        query.reset();
    }
}

void RenderContext::createOwnUnmanaged()
{
    if (ringVertexBuffer && ringVertexBuffer->frameSize == 0) {
        ringVertexBuffer->init(renderContextRingFrameBytes);
    }
    if (ringIndexBuffer && ringIndexBuffer->frameSize == 0) {
        ringIndexBuffer->init();
    }
    if (!identityBuffer || identityBuffer->desc.size == 0) {
        float identities[2][16] = {};
        for (auto& matrix : identities) {
            matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1.f;
        }
        identityBuffer =
            createBuffer(identities, sizeof identities, 0, ari::bind::vertexBuffer, ari::usage::immutable, 0, 0, 0);
    }
    std::unique_lock lock(contextLock);
    for (auto& query : frameQueries) {
        if (!query) {
            query = createQuery(eventQuery);
            // Ended once, so the first waits for it return at once.
            if (query && immediateCommandList) {
                immediateCommandList->append(ari::QueryEndCommand{ari::CommandType::QueryEnd, query.get()});
            }
        }
    }
    submitImmediateCommandList();
}

// --- Factory ---------------------------------------------------------------

template <typename T>
DeviceHandle<T> RenderContext::finishCreate(std::unique_ptr<T> object, ari::OpStatus status)
{
    if (ari::failed(status)) {
        pushPendingDeletion(object.release());
        return {};
    }
    return DeviceHandle<T>(object.release());
}

template <typename T>
ari::OpStatus RenderContext::finishCreateInto(DeviceHandle<T>& handle, std::unique_ptr<T> object,
                                              ari::OpStatus (ari::device::FreeThreadInterface::*create)(T&))
{
    handle.reset(object.release());
    const ari::OpStatus status = (device()->*create)(*handle);
    if (ari::failed(status)) {
        handle.reset();
    }
    return status;
}

DeviceHandle<ari::Query> RenderContext::createQuery(uint32_t queryType)
{
    auto query = std::make_unique<ari::Query>(queryType);
    const ari::OpStatus status = device()->createQuery(*query);
    return finishCreate(std::move(query), status);
}

DeviceHandle<ari::Buffer> RenderContext::createBuffer(const void* initialData, uint32_t size, uint32_t cpuAccess,
                                                      uint32_t bindFlags, uint32_t usage, uint32_t bufferFlags,
                                                      uint32_t structureStride, uint32_t extra)
{
    auto buffer = std::make_unique<ari::Buffer>();
    buffer->desc = {size, cpuAccess, bindFlags, usage, bufferFlags, structureStride, extra};
    const ari::OpStatus status = device()->createBuffer(*buffer, initialData);
    return finishCreate(std::move(buffer), status);
}

DeviceHandle<ari::Buffer> RenderContext::createUniformBuffer(uint32_t size)
{
    return createBuffer(nullptr, size, ari::cpuAccess::write, ari::bind::uniformBuffer, ari::usage::dynamic, 0, 0, 0);
}

DeviceHandle<ari::VertexDeclaration> RenderContext::createVertexDeclaration(std::vector<ari::VertexElement> elements,
                                                                            std::vector<ari::VertexStream> streams)
{
    auto declaration = std::make_unique<ari::VertexDeclaration>();
    declaration->elements = std::move(elements);
    declaration->streams = std::move(streams);
    const ari::OpStatus status = device()->createVertexDeclaration(*declaration);
    return finishCreate(std::move(declaration), status);
}

DeviceHandle<ari::Texture> RenderContext::createTexture2D(const ari::TextureInitialData* initialData, uint32_t width,
                                                          uint32_t height, uint32_t mipCount, uint32_t arraySize,
                                                          uint32_t cpuAccess, uint32_t bindFlags,
                                                          ari::TextureFormat format, uint32_t usage)
{
    auto texture = std::make_unique<ari::Texture>(ari::ResourceType::Texture2D);
    texture->levels =
        textureLevels(ari::ResourceType::Texture2D, width, height, 1, mipCount, cpuAccess, bindFlags, format, usage);
    texture->arraySize = arraySize;
    const ari::OpStatus status = device()->createTexture(*texture, initialData);
    return finishCreate(std::move(texture), status);
}

namespace {

// Cube and volume textures drop initial data with a second block when the
// adapter asks for it.
const ari::TextureInitialData* keptInitialData(const ari::device::Interface& device,
                                               const ari::TextureInitialData* initialData, uint32_t usage)
{
    if (initialData == nullptr || initialData->extra == nullptr || !(usage <= 1 || usage == 4)) {
        return initialData;
    }
    const ari::AdapterInfo* adapter = device.adapterInfo(static_cast<uint32_t>(std::max(device.selectedAdapter(), 0)));
    return adapter != nullptr && adapter->capabilityFlags[3] != 0 ? nullptr : initialData;
}

} // namespace

DeviceHandle<ari::Texture> RenderContext::createCubeTexture(const ari::TextureInitialData* initialData,
                                                            uint32_t edgeLength, uint32_t mipCount, uint32_t arraySize,
                                                            uint32_t cpuAccess, uint32_t bindFlags,
                                                            ari::TextureFormat format, uint32_t usage)
{
    auto texture = std::make_unique<ari::Texture>(ari::ResourceType::CubeTexture);
    texture->levels = textureLevels(ari::ResourceType::CubeTexture, edgeLength, edgeLength, 1, mipCount, cpuAccess,
                                    bindFlags, format, usage);
    texture->arraySize = arraySize;
    const ari::OpStatus status = device()->createTexture(*texture, keptInitialData(*device(), initialData, usage));
    return finishCreate(std::move(texture), status);
}

DeviceHandle<ari::Texture> RenderContext::createTexture3D(const ari::TextureInitialData* initialData, uint32_t width,
                                                          uint32_t height, uint32_t depth, uint32_t mipCount,
                                                          uint32_t arraySize, uint32_t cpuAccess, uint32_t bindFlags,
                                                          ari::TextureFormat format, uint32_t usage)
{
    auto texture = std::make_unique<ari::Texture>(ari::ResourceType::VolumeTexture);
    texture->levels = textureLevels(ari::ResourceType::VolumeTexture, width, height, depth, mipCount, cpuAccess,
                                    bindFlags, format, usage);
    texture->arraySize = arraySize;
    const ari::OpStatus status = device()->createTexture(*texture, keptInitialData(*device(), initialData, usage));
    return finishCreate(std::move(texture), status);
}

namespace {

template <typename View>
std::unique_ptr<View> textureView(ari::Texture& texture, ari::TextureFormat format, uint32_t firstMip,
                                  uint32_t mipCount, uint32_t firstSlice, uint32_t sliceCount)
{
    auto view = std::make_unique<View>();
    view->resource = &texture;
    view->format = format;
    view->firstMip = firstMip;
    view->mipCount = mipCount;
    view->mip = firstMip;
    view->firstSlice = firstSlice;
    view->sliceCount = sliceCount;
    return view;
}

template <typename View>
std::unique_ptr<View> bufferView(ari::Buffer& buffer, ari::TextureFormat format, uint32_t firstElement,
                                 uint32_t elementCount, uint32_t flags)
{
    auto view = std::make_unique<View>();
    view->resource = &buffer;
    view->format = format;
    view->firstElement = firstElement;
    view->elementCount = elementCount;
    view->flags = flags;
    return view;
}

} // namespace

DeviceHandle<ari::ShaderResourceView> RenderContext::createTextureShaderResourceView(
    ari::Texture& texture, ari::TextureFormat format, uint32_t firstMip, uint32_t mipCount, uint32_t firstSlice,
    uint32_t sliceCount)
{
    auto view = textureView<ari::ShaderResourceView>(texture, format, firstMip, mipCount, firstSlice, sliceCount);
    const ari::OpStatus status = device()->createResourceView(*view);
    return finishCreate(std::move(view), status);
}

DeviceHandle<ari::ShaderResourceView> RenderContext::createBufferShaderResourceView(
    ari::Buffer& buffer, ari::TextureFormat format, uint32_t firstElement, uint32_t elementCount, uint32_t flags)
{
    auto view = bufferView<ari::ShaderResourceView>(buffer, format, firstElement, elementCount, flags);
    const ari::OpStatus status = device()->createResourceView(*view);
    return finishCreate(std::move(view), status);
}

DeviceHandle<ari::UnorderedAccessView> RenderContext::createTextureUnorderedAccessView(
    ari::Texture& texture, ari::TextureFormat format, uint32_t firstMip, uint32_t mipCount, uint32_t firstSlice,
    uint32_t sliceCount)
{
    auto view = textureView<ari::UnorderedAccessView>(texture, format, firstMip, mipCount, firstSlice, sliceCount);
    const ari::OpStatus status = device()->createResourceView(*view);
    return finishCreate(std::move(view), status);
}

DeviceHandle<ari::UnorderedAccessView> RenderContext::createBufferUnorderedAccessView(
    ari::Buffer& buffer, ari::TextureFormat format, uint32_t firstElement, uint32_t elementCount, uint32_t flags)
{
    auto view = bufferView<ari::UnorderedAccessView>(buffer, format, firstElement, elementCount, flags);
    const ari::OpStatus status = device()->createResourceView(*view);
    return finishCreate(std::move(view), status);
}

DeviceHandle<ari::RenderTargetView> RenderContext::createRenderTargetView(ari::Texture& texture,
                                                                          ari::TextureFormat format, uint32_t mip,
                                                                          uint32_t firstSlice)
{
    auto view = textureView<ari::RenderTargetView>(texture, format, mip, 1, firstSlice, 1);
    const ari::OpStatus status = device()->createResourceView(*view);
    return finishCreate(std::move(view), status);
}

DeviceHandle<ari::DepthStencilView> RenderContext::createDepthStencilView(ari::Texture& texture,
                                                                          ari::TextureFormat format, uint32_t mip,
                                                                          uint32_t firstSlice)
{
    auto view = textureView<ari::DepthStencilView>(texture, format, mip, 1, firstSlice, 1);
    const ari::OpStatus status = device()->createResourceView(*view);
    return finishCreate(std::move(view), status);
}

DeviceHandle<ari::Texture> RenderContext::wrapTexture(uint32_t width, uint32_t height, uint32_t arraySize,
                                                      uint32_t bindFlags, ari::TextureFormat format,
                                                      uint32_t sampleCount, uint32_t sampleQuality)
{
    DeviceHandle<ari::Texture> texture(new ari::Texture(ari::ResourceType::Texture2D));
    ari::SurfaceDesc level;
    level.format = format;
    level.type = static_cast<uint32_t>(ari::ResourceType::Texture2D);
    level.bindFlags = bindFlags;
    level.usage = ari::usage::defaultUsage;
    level.multiSampleType = sampleCount;
    level.multiSampleQuality = sampleQuality;
    level.width = width;
    level.height = height;
    level.depth = 1;
    texture->levels = {level};
    texture->arraySize = arraySize;
    return texture;
}

DeviceHandle<ari::Texture> RenderContext::createRenderTargetTexture(uint32_t width, uint32_t height, uint32_t arraySize,
                                                                    uint32_t bindFlags, ari::TextureFormat format,
                                                                    uint32_t sampleCount, uint32_t sampleQuality)
{
    DeviceHandle<ari::Texture> texture =
        wrapTexture(width, height, arraySize, bindFlags, format, sampleCount, sampleQuality);
    ari::OpStatus status = ari::status::ok;
    if (bindFlags & ari::bind::renderTarget) {
        status = device()->createRenderTargetTexture(*texture, false);
    } else if (bindFlags & ari::bind::depthStencil) {
        status = device()->createDepthStencilTexture(*texture, true);
    }
    if (ari::failed(status)) {
        texture.reset();
    }
    return texture;
}

DeviceHandle<ari::Texture> RenderContext::openSharedTexture(void* sharedHandle)
{
    return DeviceHandle<ari::Texture>(device()->openSharedTexture(sharedHandle, "webBrowserTexture").release());
}

ari::OpStatus RenderContext::createSamplerState(DeviceHandle<ari::SamplerState>& handle, uint8_t addressU,
                                                uint8_t addressV, uint8_t addressW, uint32_t borderColor,
                                                uint8_t magFilter, uint8_t minFilter, uint8_t mipFilter,
                                                float mipLodBias, uint32_t maxAnisotropy, uint32_t maxMipLevel,
                                                uint8_t comparisonFunc)
{
    return finishCreateInto(
        handle,
        std::make_unique<ari::SamplerState>(addressU, addressV, addressW, borderColor, magFilter, minFilter, mipFilter,
                                            mipLodBias, maxAnisotropy, maxMipLevel, comparisonFunc),
        &ari::device::FreeThreadInterface::createSamplerState);
}

ari::OpStatus RenderContext::createShader(DeviceHandle<ari::Shader>& handle, const void* byteCode, uint64_t size)
{
    handle.reset(new ari::Shader);
    const ari::OpStatus status = device()->createShader(*handle, byteCode, size);
    if (ari::failed(status)) {
        handle.reset();
    }
    return status;
}

ari::OpStatus RenderContext::createComputePipelineState(DeviceHandle<ari::ComputePipelineState>& handle,
                                                        ari::Shader* shader, const uint32_t (&desc)[4])
{
    auto state = std::make_unique<ari::ComputePipelineState>();
    state->shader = shader;
    std::copy(std::begin(desc), std::end(desc), std::begin(state->desc));
    return finishCreateInto(handle, std::move(state), &ari::device::FreeThreadInterface::createComputePipelineState);
}

ari::OpStatus RenderContext::readbackTexture(const ari::TextureSubResource& source,
                                             const ari::TextureSubResource* staging, const ari::TextureReader& reader)
{
    if (device() == nullptr) {
        return ari::status::ok;
    }
    Semaphore done(0);
    Semaphore* signal = reader ? &done : nullptr;
    std::optional<ari::TextureSubResource> stagingCopy;
    if (staging != nullptr) {
        stagingCopy = *staging;
    }
    submission_->addInvokeCallbackJob(
        [source, stagingCopy, reader, signal](ari::device::Interface& device) {
            device.readbackTexture(source, stagingCopy ? &*stagingCopy : nullptr, nullptr, reader);
            if (signal != nullptr) {
                signal->release();
            }
            return ari::status::ok;
        },
        "readbackTexture");
    if (signal != nullptr) {
        submission_->waitForHandle(done);
    }
    return ari::status::ok;
}

// --- Query read-back sets --------------------------------------------------

RenderContext::AcquiredQuerySet RenderContext::acquireQuerySet(uint32_t queryCount)
{
    const uint32_t ticket = nextQuerySetTicket_++;
    QuerySet* set = nullptr;
    {
        std::lock_guard lock(querySetLock_);
        auto& slot = querySets_[ticket];
        if (!slot) {
            slot = std::make_unique<QuerySet>();
        }
        set = slot.get();
    }
    set->queries.resize(queryCount, nullptr);
    set->results.resize(queryCount, 0);
    set->statuses.resize(queryCount, 0);
    return {set, ticket, false};
}

void RenderContext::releaseQuerySet(uint32_t ticket)
{
    std::lock_guard lock(querySetLock_);
    const auto found = querySets_.find(ticket);
    // A ticket never handed out, or already released, is ignored.
    if (found == querySets_.end()) {
        return;
    }
    retiredQuerySets_.push_back(std::move(found->second));
    querySets_.erase(found);
}

uint32_t RenderContext::readQuerySet(ari::device::Interface& device, const ari::RenderCallbackArgs* args)
{
    QuerySetRequest request;
    std::memcpy(&request, args->payload->data, sizeof request);
    QuerySet& set = *request.set;
    for (int32_t i = 0; i < request.count; ++i) {
        const ari::QueryResult result = pollQuery(device, *set.queries[i]);
        set.statuses[i] = result.status;
        set.results[i] = result.status == 0 ? reinterpret_cast<uint64_t>(result.data) : 0;
    }
    set.busy = false;
    set.done.release();
    return 0;
}

// --- Deferred release ------------------------------------------------------

void RenderContext::pushPendingDeletion(ari::Resource* resource)
{
    std::lock_guard lock(deletionLock_);
    pendingDeletions_.push_back(resource);
}

void RenderContext::commitDeletions()
{
    {
        std::lock_guard lock(deletionLock_);
        // Whatever an earlier commit left unprocessed stays committed.
        committedDeletions_.insert(committedDeletions_.end(), pendingDeletions_.begin(), pendingDeletions_.end());
        pendingDeletions_.clear();
    }
    std::lock_guard lock(querySetLock_);
    for (auto& set : retiredQuerySets_) {
        committedRetiredQuerySets_.push_back(std::move(set));
    }
    retiredQuerySets_.clear();
}

void RenderContext::processCommittedDeletions()
{
    if (committedDeletions_.empty()) {
        return;
    }
    onGPUSubmissionThread(
        BlockUntilGPUThreadDone::Yes,
        [this](ari::device::Interface& device) {
            deleteAPIResources(device);
            return ari::status::ok;
        },
        "processCommittedDeletions");
    for (ari::Resource* resource : committedDeletions_) {
        delete resource;
    }
    committedDeletions_.clear();
}

void RenderContext::destroyCommittedQuerySets()
{
    std::lock_guard lock(querySetLock_);
    committedRetiredQuerySets_.clear();
}

void RenderContext::deleteAPIResources(ari::device::Interface& device)
{
    for (ari::Resource* resource : committedDeletions_) {
        switch (resource->type) {
        case ari::ResourceType::Texture2D:
        case ari::ResourceType::VolumeTexture:
        case ari::ResourceType::CubeTexture:
            device.releaseTexture(static_cast<ari::Texture&>(*resource));
            break;
        case ari::ResourceType::Buffer:
            device.releaseBuffer(static_cast<ari::Buffer&>(*resource));
            break;
        case ari::ResourceType::ResourceView:
            device.releaseResourceView(static_cast<ari::ResourceView&>(*resource));
            break;
        case ari::ResourceType::Query:
            device.releaseQuery(static_cast<ari::Query&>(*resource));
            break;
        case ari::ResourceType::VertexDeclaration:
            device.releaseVertexDeclaration(static_cast<ari::VertexDeclaration&>(*resource));
            break;
        case ari::ResourceType::ComputePipelineState:
            device.releaseComputePipelineState(static_cast<ari::ComputePipelineState&>(*resource));
            break;
        case ari::ResourceType::GraphicsPipelineState:
            device.releaseGraphicsPipelineState(static_cast<ari::GraphicsPipelineState&>(*resource));
            break;
        case ari::ResourceType::Shader:
            device.releaseShader(static_cast<ari::Shader&>(*resource));
            break;
        case ari::ResourceType::SamplerState:
            device.releaseSamplerState(static_cast<ari::SamplerState&>(*resource));
            break;
        default:
            CRITICAL_MSG("Missing deletion handling for ResourceType %d.\n", static_cast<int>(resource->type));
        }
    }
}

} // namespace Moo
