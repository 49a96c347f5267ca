#pragma once

// The render device between the renderer core and a graphics API. The
// free-thread half (adapter and format queries, resource creation) may be
// called from any thread at once; the single-thread half only from the
// thread that owns the device, which other threads reach by queueing work.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ari/command_list.h"
#include "ari/op_status.h"
#include "ari/resource.h"

namespace ari {

enum class GraphicsAPI : uint32_t { Direct3D9 = 0, Direct3D11 = 1, Null = 2, None = 3 };

// "Direct3D9", "Direct3D11", "Null render device"; "unknown (%d)" for others.
std::string deviceTypeName(GraphicsAPI api);

struct AdapterDisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0; // Hz, 0 = unspecified
    uint32_t format = 0;      // a TextureFormat value

    friend bool operator==(const AdapterDisplayMode&, const AdapterDisplayMode&) = default;
};

struct AdapterInfo {
    std::string description;
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
    uint32_t subSysId = 0;
    uint32_t revision = 0;
    uint8_t deviceIdentifier[16] = {};
    uint32_t luidLow = 0;
    int32_t luidHigh = 0;
    uint16_t driverVersion[4] = {}; // most significant first
    int32_t maxTextureWidth = 0;
    int32_t maxTextureHeight = 0;
    int32_t maxAnisotropy = 0;
    int32_t reservedLimit = 0;
    int32_t maxTextureArraySize = 0;
    int32_t maxLimitA = 0;
    int32_t maxLimitB = 0;
    int32_t maxVertexStreams = 0;
    int64_t shaderModel = 0;
    int32_t maxSimultaneousRenderTargets = 0;
    int64_t maxLimitC = 0;
    uint8_t capabilityFlags[26] = {};
    uint32_t outputIndex = 0;
    uint32_t outputId = 0;
    uint8_t presentCapability = 0; // copied into the swap chain by every present
    AdapterDisplayMode currentMode;
    std::vector<AdapterDisplayMode> modes;
};

// A rectangle in desktop pixels. The all-zero rectangle is the undefined
// rectangle: "no rectangle", or "keep the current one" where a caller asks.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool isUndefined() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// One monitor of the device's outputs; the window layer's monitor tracker
// keeps one per output, in output order.
struct MonitorInfo {
    Rect monitor;
    Rect workArea;
    int32_t rotation = 0; // 1 normal, 2-4 rotated 90/180/270, 0 unspecified
    int32_t flags = 0;    // bit 0: primary
    std::u16string deviceName;
    void* handle = nullptr; // the native monitor

    friend bool operator==(const MonitorInfo&, const MonitorInfo&) = default;
};

struct AdapterMemory {
    uint64_t dedicatedVideoMemory = 0;
    uint64_t dedicatedSystemMemory = 0;
    uint64_t sharedSystemMemory = 0;
};

struct PresentParameters {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t backBufferFormat = 0;
    uint32_t bufferCount = 0;
    uint32_t multiSampleType = 0;
    uint32_t multiSampleQuality = 0;
    void* window = nullptr;
    bool windowed = false;
    uint32_t refreshRate = 0;
    uint32_t waitVSync = 0;
};

struct QueryResult {
    uint32_t dataSize = 0;
    OpStatus status = 0;
    const void* data = nullptr;
};

// Called once per failed command: its status, a message (may be null) and
// the failed command's type code (may be null).
using CommandErrorCallback = void (*)(OpStatus status, const char* message, const uint32_t* commandType);

using BufferWriter = std::function<void(void* mapped)>;
using BufferReader = std::function<void(const void* mapped)>;
using TextureWriter = std::function<void(const LockedTextureBox& box)>;
using TextureReader = std::function<void(const TextureSubResource& source, const LockedTextureBox& box)>;

namespace device {

class FreeThreadInterface {
public:
    virtual const AdapterInfo* adapterInfo(uint32_t adapterIndex) const = 0;
    virtual uint32_t adapterCount() const = 0;
    virtual int32_t selectedAdapter() const = 0;
    virtual bool checkRenderTargetFormat(TextureFormat format) const = 0;
    virtual bool checkFormatSupport(uint32_t bindFlags, uint32_t textureKind, TextureFormat format) const = 0;
    virtual bool checkMultiSampleType(TextureFormat format, uint32_t multiSampleType,
                                      uint32_t& qualityLevels) const = 0;
    virtual bool checkDepthStencilMatch(TextureFormat renderTargetFormat, TextureFormat depthStencilFormat) const = 0;
    virtual void getDesktopDisplayMode(AdapterDisplayMode& mode) const = 0;
    virtual bool getMonitorInfo(uint32_t adapterIndex, MonitorInfo& info) const = 0;
    virtual bool getAdapterMemory(uint32_t adapterIndex, AdapterMemory& memory) const = 0;
    virtual int32_t getAdapterFromWindowRect(const Rect& rect) const = 0;
    virtual bool hasSelectedAdapter() const = 0;
    virtual bool isDeviceReady() const = 0;
    virtual OpStatus getDeviceRemovedStatus() const = 0;
    virtual bool resetReleasesAllResources() const = 0;
    virtual OpStatus createVertexDeclaration(VertexDeclaration& declaration) = 0;
    virtual OpStatus createBuffer(Buffer& buffer, const void* initialData) = 0;
    virtual OpStatus createTexture(Texture& texture, const TextureInitialData* initialData) = 0;
    virtual OpStatus createRenderTargetTexture(Texture& texture, bool depthStencil) = 0;
    virtual OpStatus createDepthStencilTexture(Texture& texture, bool depthStencil) = 0;
    virtual OpStatus createSamplerState(SamplerState& sampler) = 0;
    virtual OpStatus createShader(Shader& shader, const void* byteCode, uint64_t size) = 0;
    virtual OpStatus createQuery(Query& query) = 0;
    virtual OpStatus createResourceView(ResourceView& view) = 0;
    virtual OpStatus createGraphicsPipelineState(GraphicsPipelineState& state) = 0;
    virtual OpStatus createComputePipelineState(ComputePipelineState& state) = 0;
    virtual OpStatus getResourceMemorySize(const Resource& resource, uint64_t& systemBytes,
                                           uint64_t& videoBytes) const = 0;
    virtual bool needsStagingForReadback(uint32_t usage) const = 0;
    virtual bool reservedCapability() const = 0;
    virtual bool isQueryTypeSupported(uint32_t queryType) const = 0;
    // Null when the shared handle cannot be opened.
    virtual std::unique_ptr<Texture> openSharedTexture(void* sharedHandle, const char* debugName) = 0;
    virtual ~FreeThreadInterface() = default;
};

class SingleThreadInterface {
public:
    virtual void* deviceHandle() = 0;
    virtual OpStatus selectAdapterOutput(uint32_t adapterIndex) = 0;
    virtual OpStatus initAdapterOutput(const PresentParameters& parameters) = 0;
    virtual OpStatus reset(const PresentParameters& parameters) = 0;
    virtual OpStatus changeDisplayMode(const PresentParameters& parameters) = 0;
    virtual void clearState() = 0;
    virtual OpStatus getDeviceStatus() = 0;
    // `label` holds at most 30 characters.
    virtual void processCommandList(const char* label, CommandList& list, CommandErrorCallback onError) = 0;
    virtual OpStatus present() = 0;
    virtual void idleTick() = 0;
    virtual void releaseUnmanaged(bool forceRelease, void* context) = 0;
    virtual void createUnmanaged(bool forceRelease, void* context) = 0;
    virtual void setCursorPosition(int32_t x, int32_t y) = 0;
    virtual bool showCursor(bool visible) = 0;
    virtual void setGamma(float gamma) = 0;
    virtual OpStatus updateBuffer(Buffer& buffer, uint32_t offset, uint32_t size, uint32_t mapFlags,
                                  const BufferWriter& writer) = 0;
    virtual OpStatus readbackBuffer(Buffer& buffer, Buffer* staging, uint32_t offset, uint32_t size,
                                    const BufferReader& reader) = 0;
    virtual OpStatus getBackBufferDesc(SurfaceDesc& desc) = 0;
    virtual OpStatus createBackBufferTexture(Texture& texture) = 0;
    virtual OpStatus updateTexture(const TextureSubResource& target, const TextureBox* box,
                                   const TextureWriter& writer) = 0;
    virtual OpStatus readbackTexture(const TextureSubResource& source, const TextureSubResource* staging,
                                     const TextureBox* box, const TextureReader& reader) = 0;
    virtual OpStatus copyTextureSubresource(const TextureSubResource& destination, const TextureBox* destinationBox,
                                            const TextureSubResource& source, const TextureBox* sourceBox) = 0;
    virtual void beginQuery(Query& query) = 0;
    virtual void endQuery(Query& query) = 0;
    virtual OpStatus getQueryData(Query& query, QueryResult& result, bool flush) = 0;
    virtual void releaseComputePipelineState(ComputePipelineState& state) = 0;
    virtual void releaseGraphicsPipelineState(GraphicsPipelineState& state) = 0;
    virtual void releaseResourceView(ResourceView& view) = 0;
    virtual void releaseQuery(Query& query) = 0;
    virtual void releaseShader(Shader& shader) = 0;
    virtual void releaseSamplerState(SamplerState& sampler) = 0;
    virtual void releaseVertexDeclaration(VertexDeclaration& declaration) = 0;
    virtual void releaseBuffer(Buffer& buffer) = 0;
    virtual void releaseTexture(Texture& texture) = 0;
    virtual void* nativeResource(const Resource* resource) = 0;

protected:
    ~SingleThreadInterface() = default;
};

// A device is always held and destroyed through this class.
class Interface : public FreeThreadInterface, public SingleThreadInterface {};

} // namespace device
} // namespace ari
