#pragma once

// The one object through which the client reaches its render device. It
// owns the submission object (and through it the device), the immediate
// command list and the main recording context; it creates every device
// object and releases dropped ones one present later, on the thread that
// owns the device; and it presents frames, letting the main thread run at
// most one present ahead of the device.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ari/device_interface.h"
#include "moo/camera.h"
#include "moo/device_callback.h"
#include "moo/gpu_device_submission.h"
#include "moo/graphics_preferences.h"
#include "moo/graphics_setting.h"
#include "moo/render_command_context.h"
#include "moo/render_context_objects.h"
#include "moo/swap_chain.h"
#include "resil/resil.h"
#include "resmgr/data_section.h"
#include "windowing/window_controller.h"

namespace Moo {

// Hands a dropped device object to the render context's deferred release.
struct RenderContextDeleter {
    void operator()(ari::Resource* resource) const;
};

template <typename T>
using DeviceHandle = std::unique_ptr<T, RenderContextDeleter>;

enum class BlockUntilGPUThreadDone { No, Yes };

// Set by the shell before the render context is created: device work runs
// on the caller instead of the "GPU Submission Thread".
inline bool disableRenderThread = false;
// Whether the process's render context started (`create`).
inline bool renderContextInitialised = false;

class RenderContext final : private DeviceCallback::Owner {
public:
    struct QuerySet {
        Semaphore done{0}; // released once when a read-back has finished
        std::vector<ari::Query*> queries;
        std::vector<uint64_t> results;
        std::vector<ari::OpStatus> statuses;
        std::atomic<bool> busy{false};
    };

    struct AcquiredQuerySet {
        QuerySet* set;
        uint32_t ticket;
        bool failed;
    };

    // The read-back render callback's payload.
    struct QuerySetRequest {
        int32_t count;
        QuerySet* set;
    };

    // synchronous: no "GPU Submission Thread"; every device job runs on
    // the caller.
    explicit RenderContext(bool synchronous,
                           GPUDeviceSubmission::DeviceFactory factory = GPUDeviceSubmission::standardDevice);
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // The process's render context; null while there is none.
    static RenderContext* instance();
    // Makes `context` the process's render context (null removes it).
    static void setInstance(RenderContext* context);
    // How long a GPU query is waited for before the wait gives up with an
    // ERROR line (5 s unless changed).
    static void setQueryWaitLimit(std::chrono::milliseconds limit);

    using DisplayMode = OV::Windowing::DisplayMode;
    using WindowMode = OV::Windowing::WindowMode;

    // Makes the process's render context (on the submission thread unless
    // `disableRenderThread`) and starts it; the result is also kept in
    // `renderContextInitialised`. `destroy` ends it.
    static bool create(ari::GraphicsAPI api, OV::Windowing::WindowController& controller, DataSectionPtr preferences);
    static void destroy();

    // Starts the device interface, the swap chain and the monitors; true
    // at once when already started. The renderer preferences may be null.
    bool init(ari::GraphicsAPI api, OV::Windowing::WindowController& controller, DataSectionPtr preferences);
    // Fills the controller's monitor tracker, one record per output, and
    // keeps it current on display changes; false without outputs.
    bool initAdapters(OV::Windowing::WindowController& controller);
    // Rereads every output's monitor record; answers the output count.
    int32_t refreshMonitors();
    // Creates the device on an adapter output for a display and window
    // mode; false when a device exists or creation failed.
    bool createDevice(uint32_t adapterIndex, const DisplayMode& displayMode, WindowMode windowMode);
    // False when the device is lost; a reset is then scheduled.
    bool checkDevice();
    void setMultiSampleType(uint32_t sampleCount);
    void onMSAAModeChanged(int32_t optionIndex);
    // The creation notifications again, for callbacks made since.
    void createDeviceObjects();
    // Releases every device object before shutdown.
    void releaseDevice();
    // Destroys what init and createDevice built.
    void fini();
    // Whether a 2D texture of the format may carry those bindings, asked
    // for the output's display format.
    bool supportsFormatUsage(ari::TextureFormat format, uint32_t bindFlags) const;

    // Device reset for a new window or display mode, recreating a lost
    // device; false when the device is not usable afterwards.
    bool resetDevice(const DisplayMode& displayMode, WindowMode windowMode, bool nonBlocking);
    // The swap chain's back buffer as a texture (fatal when unavailable).
    DeviceHandle<ari::Texture> createBackBufferTexture();
    // One sub-resource's pixels; null for formats other than A8R8G8B8 and
    // X8R8G8B8 or when the read-back failed.
    std::unique_ptr<ResIL::Image> createResILImage(const ari::TextureSubResource& subResource);

    // Creates the device interface for `api` on the thread that will own
    // it; false (logged) for an API without one.
    bool startDevice(ari::GraphicsAPI api, bool allowFlipSwapEffect, bool debugRuntime);
    // The immediate command list and the main recording context.
    void createCommandLists();

    // Frame and present.
    void nextFrame();
    ari::OpStatus beginScene();
    ari::OpStatus endScene();
    ari::OpStatus present();
    ari::OpStatus onGPUSubmissionThread(BlockUntilGPUThreadDone block,
                                        const GPUDeviceSubmission::InvokeFunction& function, const char* label);
    ari::SurfaceDesc getBackBufferDesc();
    ari::OpStatus changeDisplayMode(const ari::PresentParameters& parameters);
    void* deviceHandle();
    // The aspect the camera should use.
    float outputAspect() const;
    // Appends a render callback (with a copy of the payload in command
    // memory) to the immediate list, and submits and waits when asked.
    void addRenderCallback(bool submitNow, ari::RenderCallbackFunction callback, const void* payload,
                           uint64_t payloadSize, bool saveState);
    // The caller holds contextLock.
    void submitImmediateCommandList();
    void submitImmediateCommandListAndWait();
    void flushImmediateCommandList();
    void requestCursorVisible(bool visible);
    void requestCursorPosition(int32_t x, int32_t y);

    // A recording context for a drawing pass, owned by the caller.
    std::unique_ptr<RenderCommandContext> createRenderCommandContext(int32_t passKind, size_t initialCommandCapacity,
                                                                     uint64_t initialPageSize);
    // Calls `member` with the option index whenever the setting of that
    // label changes; null (and nothing registered) when there is none.
    GraphicsSettingPtr addSettingListener(const std::string& label, void (RenderContext::*member)(int32_t));
    // The depth-stencil format for a back buffer: D24S8 (or D16) when a
    // stencil is required, else the first format the device accepts of a
    // list that depends on the back buffer's format.
    ari::TextureFormat chooseDepthStencilFormat(ari::TextureFormat backBufferFormat, bool stencilRequired,
                                                bool& stencilAvailable) const;
    // One filtering record per "TEXTURE_FILTERING" option, supported when
    // the adapter's anisotropy allows it; follows the setting from then on.
    void setUpTextureFiltering();
    void onTextureFilteringChanged(int32_t optionIndex);

    // Unmanaged objects: the device's notification and the broadcasts.
    void releaseUnmanaged(bool forceRelease);
    void createUnmanaged(bool forceRelease);

    // Factory, first form: an empty handle when the device refused.
    DeviceHandle<ari::Query> createQuery(uint32_t queryType);
    DeviceHandle<ari::Buffer> createBuffer(const void* initialData, uint32_t size, uint32_t cpuAccess,
                                           uint32_t bindFlags, uint32_t usage, uint32_t bufferFlags,
                                           uint32_t structureStride, uint32_t extra);
    DeviceHandle<ari::Buffer> createUniformBuffer(uint32_t size);
    DeviceHandle<ari::VertexDeclaration> createVertexDeclaration(std::vector<ari::VertexElement> elements,
                                                                 std::vector<ari::VertexStream> streams);
    DeviceHandle<ari::Texture> createTexture2D(const ari::TextureInitialData* initialData, uint32_t width,
                                               uint32_t height, uint32_t mipCount, uint32_t arraySize,
                                               uint32_t cpuAccess, uint32_t bindFlags, ari::TextureFormat format,
                                               uint32_t usage);
    DeviceHandle<ari::Texture> createCubeTexture(const ari::TextureInitialData* initialData, uint32_t edgeLength,
                                                 uint32_t mipCount, uint32_t arraySize, uint32_t cpuAccess,
                                                 uint32_t bindFlags, ari::TextureFormat format, uint32_t usage);
    DeviceHandle<ari::Texture> createTexture3D(const ari::TextureInitialData* initialData, uint32_t width,
                                               uint32_t height, uint32_t depth, uint32_t mipCount, uint32_t arraySize,
                                               uint32_t cpuAccess, uint32_t bindFlags, ari::TextureFormat format,
                                               uint32_t usage);
    DeviceHandle<ari::ShaderResourceView> createTextureShaderResourceView(ari::Texture& texture,
                                                                          ari::TextureFormat format, uint32_t firstMip,
                                                                          uint32_t mipCount, uint32_t firstSlice,
                                                                          uint32_t sliceCount);
    DeviceHandle<ari::ShaderResourceView> createBufferShaderResourceView(ari::Buffer& buffer, ari::TextureFormat format,
                                                                         uint32_t firstElement, uint32_t elementCount,
                                                                         uint32_t flags);
    DeviceHandle<ari::UnorderedAccessView> createTextureUnorderedAccessView(ari::Texture& texture,
                                                                            ari::TextureFormat format,
                                                                            uint32_t firstMip, uint32_t mipCount,
                                                                            uint32_t firstSlice, uint32_t sliceCount);
    DeviceHandle<ari::UnorderedAccessView> createBufferUnorderedAccessView(ari::Buffer& buffer,
                                                                           ari::TextureFormat format,
                                                                           uint32_t firstElement, uint32_t elementCount,
                                                                           uint32_t flags);
    DeviceHandle<ari::RenderTargetView> createRenderTargetView(ari::Texture& texture, ari::TextureFormat format,
                                                               uint32_t mip, uint32_t firstSlice);
    DeviceHandle<ari::DepthStencilView> createDepthStencilView(ari::Texture& texture, ari::TextureFormat format,
                                                               uint32_t mip, uint32_t firstSlice);
    DeviceHandle<ari::Texture> createRenderTargetTexture(uint32_t width, uint32_t height, uint32_t arraySize,
                                                         uint32_t bindFlags, ari::TextureFormat format,
                                                         uint32_t sampleCount, uint32_t sampleQuality);
    // A one-level 2D description the device is not asked about.
    DeviceHandle<ari::Texture> wrapTexture(uint32_t width, uint32_t height, uint32_t arraySize, uint32_t bindFlags,
                                           ari::TextureFormat format, uint32_t sampleCount, uint32_t sampleQuality);
    DeviceHandle<ari::Texture> openSharedTexture(void* sharedHandle);

    // Factory, second form: the handle takes the new object (its previous
    // one goes to the deferred release) and the device's status returns.
    ari::OpStatus createSamplerState(DeviceHandle<ari::SamplerState>& handle, uint8_t addressU, uint8_t addressV,
                                     uint8_t addressW, uint32_t borderColor, uint8_t magFilter, uint8_t minFilter,
                                     uint8_t mipFilter, float mipLodBias, uint32_t maxAnisotropy, uint32_t maxMipLevel,
                                     uint8_t comparisonFunc);
    ari::OpStatus createShader(DeviceHandle<ari::Shader>& handle, const void* byteCode, uint64_t size);
    ari::OpStatus createComputePipelineState(DeviceHandle<ari::ComputePipelineState>& handle, ari::Shader* shader,
                                             const uint32_t (&desc)[4]);

    // Reads a texture back through the device; returns once the reader ran
    // (or the device declined). The device's status is not passed back.
    ari::OpStatus readbackTexture(const ari::TextureSubResource& source, const ari::TextureSubResource* staging,
                                  const ari::TextureReader& reader);

    // Query read-back sets.
    AcquiredQuerySet acquireQuerySet(uint32_t queryCount);
    void releaseQuerySet(uint32_t ticket);
    static uint32_t readQuerySet(ari::device::Interface& device, const ari::RenderCallbackArgs* args);

    // Deferred release.
    void pushPendingDeletion(ari::Resource* resource);
    // Moves the pending deletions and retired query sets to their committed
    // lists (present, device release, shutdown).
    void commitDeletions();
    void processCommittedDeletions();
    // Destroys the committed retired query sets.
    void destroyCommittedQuerySets();

    ari::device::Interface* device() const { return submission_->device(); }
    GPUDeviceSubmission& submission() { return *submission_; }
    bool deviceReady() const;

    ari::GraphicsAPI graphicsAPI = ari::GraphicsAPI::None;
    std::unique_ptr<FullscreenQuad> fullscreenQuad;
    std::unique_ptr<SwapChain> swapChain;
    std::unique_ptr<RenderTargetCache> renderTargetCache;
    std::unique_ptr<EffectInterface> effectInterface;
    std::unique_ptr<ViewConstants> viewConstants;
    std::unique_ptr<RingVertexBuffer> ringVertexBuffer;
    std::unique_ptr<RingIndexBuffer> ringIndexBuffer;
    uint32_t msaaSampleCount = 0;
    std::shared_mutex contextLock;
    std::unique_ptr<ari::CommandList> immediateCommandList;
    std::unique_ptr<RenderCommandContext> renderCommandContext;
    float screenAspect = 0.f;
    Camera camera{0.25f, 500.f, 1.0471976f, 1.3333334f};
    std::atomic<uint32_t> frameCounter{0};
    preferences::TextureFiltering textureFiltering;
    // One per "TEXTURE_FILTERING" option, in option order.
    std::vector<preferences::TextureFiltering> textureFilteringOptions;
    int32_t deviceGeneration = 0;
    int32_t maxAnisotropy = 0;
    float gamma = 1.f;
    float displayAdjust = 1.f;
    std::atomic<int32_t> beginSceneCount{0};
    bool useCameraAspect = false;
    // A 128-byte buffer of two 4 x 4 identity matrices.
    DeviceHandle<ari::Buffer> identityBuffer;
    std::array<DeviceHandle<ari::Query>, 3> frameQueries;
    uint32_t renderThreadId = 0;
    bool initialised = false;
    bool inFrame = false;
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    bool cursorPositionPending = false;
    bool cursorVisible = false;
    bool cursorVisibilityPending = false;
    std::atomic<ari::OpStatus> deviceStatus{0};
    std::array<Semaphore, 2> presentSemaphores{Semaphore{0}, Semaphore{0}};
    int32_t presentSlot = -1;

private:
    // DeviceCallback::Owner
    bool resetReleasesAllResources() const override;
    void releaseOwnUnmanaged() override;
    void createOwnUnmanaged() override;
    void releaseSharedUniformBuffers() override {}
    void createSharedUniformBuffers() override {}

    template <typename T>
    DeviceHandle<T> finishCreate(std::unique_ptr<T> object, ari::OpStatus status);
    template <typename T>
    ari::OpStatus finishCreateInto(DeviceHandle<T>& handle, std::unique_ptr<T> object,
                                   ari::OpStatus (ari::device::FreeThreadInterface::*create)(T&));
    void deleteAPIResources(ari::device::Interface& device);
    void listen(const GraphicsSettingPtr& setting, void (RenderContext::*member)(int32_t));
    // Appends a render callback that clears the device's state.
    void queueClearState();
    ari::OpStatus resetDeviceInternal(const ari::PresentParameters& parameters, WindowMode windowMode, bool recreate);
    // The camera follows a new screen aspect and then the output's.
    void fitCameraToOutput(float aspect);
    // The format the output shows: the display mode's in exclusive full
    // screen, else the desktop's.
    ari::TextureFormat outputFormat() const;
    WindowMode windowMode() const;
    static void onDisplayChange(void* user, OV::Windowing::Window& window, const uint8_t& value);

    OV::Windowing::WindowController* controller_ = nullptr;

    std::unique_ptr<GPUDeviceSubmission> submission_;

    std::recursive_mutex deletionLock_;
    std::vector<ari::Resource*> pendingDeletions_;
    std::vector<ari::Resource*> committedDeletions_;

    std::recursive_mutex querySetLock_;
    struct TicketHash {
        size_t operator()(uint32_t ticket) const;
    };
    std::unordered_map<uint32_t, std::unique_ptr<QuerySet>, TicketHash> querySets_;
    std::vector<std::unique_ptr<QuerySet>> retiredQuerySets_;
    std::vector<std::unique_ptr<QuerySet>> committedRetiredQuerySets_;
    std::atomic<uint32_t> nextQuerySetTicket_{1};
};

} // namespace Moo
