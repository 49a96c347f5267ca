#pragma once

// The device-independent descriptions of GPU objects. The render context
// builds them, the device completes them with a native handle and releases
// that handle again; the description itself is freed by its owner afterwards.

#include <cstdint>
#include <vector>

#include "ari/texture_format.h"

namespace ari {

enum class ResourceType : uint32_t {
    None = 0,
    Texture2D = 1,
    VolumeTexture = 2,
    CubeTexture = 3,
    Buffer = 4,
    ResourceView = 5,
    Query = 6,
    VertexDeclaration = 7,
    ComputePipelineState = 8,
    GraphicsPipelineState = 9,
    Shader = 10,
    SamplerState = 11,
};

namespace usage {
inline constexpr uint32_t immutable = 0;
inline constexpr uint32_t defaultUsage = 1;
inline constexpr uint32_t staging = 2;
inline constexpr uint32_t dynamic = 3;
} // namespace usage

namespace bind {
inline constexpr uint32_t vertexBuffer = 0x1;
inline constexpr uint32_t indexBuffer = 0x2;
inline constexpr uint32_t uniformBuffer = 0x4;
inline constexpr uint32_t shaderResource = 0x8;
inline constexpr uint32_t renderTarget = 0x20;
inline constexpr uint32_t depthStencil = 0x40;
inline constexpr uint32_t unorderedAccess = 0x80;
} // namespace bind

namespace cpuAccess {
inline constexpr uint32_t read = 0x10;
inline constexpr uint32_t write = 0x20;
} // namespace cpuAccess

// One level of a texture, and the back buffer's description.
struct SurfaceDesc {
    TextureFormat format = TextureFormat::UNKNOWN;
    uint32_t type = 0; // an ResourceType value: 1, or 3 for a cube
    uint32_t cpuAccess = 0;
    uint32_t bindFlags = 0;
    uint32_t usage = 0;
    uint32_t multiSampleType = 0;
    uint32_t multiSampleQuality = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;

    friend bool operator==(const SurfaceDesc&, const SurfaceDesc&) = default;
};

class Resource {
public:
    explicit Resource(ResourceType type) : type(type) {}
    virtual ~Resource() = default;
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    void* nativeHandle = nullptr; // empty until the device created the object
    ResourceType type;
};

class Texture : public Resource {
public:
    explicit Texture(ResourceType type = ResourceType::Texture2D) : Resource(type) {}

    std::vector<SurfaceDesc> levels; // one per mip level
    uint32_t arraySize = 1;
};

// The initial data of a texture: the bytes of each sub-resource in order
// with their pitches, and a second block some back ends take instead.
struct TextureInitialData {
    const void* subresources = nullptr;
    const void* extra = nullptr;
};

struct BufferDesc {
    uint32_t size = 0;
    uint32_t cpuAccess = 0;
    uint32_t bindFlags = 0;
    uint32_t usage = 0;
    uint32_t flags = 0; // 1 indirect arguments, 2 raw views, 4 structured
    uint32_t structureStride = 0;
    uint32_t extra = 0;
};

class Buffer : public Resource {
public:
    Buffer() : Resource(ResourceType::Buffer) {}

    BufferDesc desc;
    uint32_t indexFormat = 0; // 2 for 16-bit indices
};

class Query : public Resource {
public:
    explicit Query(uint32_t queryType = 0) : Resource(ResourceType::Query), queryType(queryType) {}

    uint32_t queryType; // 0 occlusion, 1 timestamp, 2 timestamp-disjoint, 3 event
    uint32_t dataSize = 0;
};

struct VertexElement {
    uint8_t stream = 0;
    uint16_t offset = 0;
    uint8_t type = 0;
    uint8_t usage = 0;
    uint8_t usageIndex = 0;
};

struct VertexStream {
    uint32_t classification = 0; // 1: per instance
    uint32_t stepRate = 0;
};

class VertexDeclaration : public Resource {
public:
    VertexDeclaration() : Resource(ResourceType::VertexDeclaration) {}

    std::vector<VertexElement> elements;
    std::vector<VertexStream> streams;
};

class Shader : public Resource {
public:
    Shader() : Resource(ResourceType::Shader) {}

    // Filled by the back end from the byte code.
    std::vector<uint64_t> inputs;
    std::vector<uint64_t> bindings;
};

class ComputePipelineState : public Resource {
public:
    ComputePipelineState() : Resource(ResourceType::ComputePipelineState) {}

    Shader* shader = nullptr;
    uint32_t desc[4] = {};
};

class GraphicsPipelineState : public Resource {
public:
    GraphicsPipelineState() : Resource(ResourceType::GraphicsPipelineState) {}

    Shader* stages[5] = {};
    VertexDeclaration* vertexDeclaration = nullptr;
    uint32_t mode = 0;
    uint8_t stateBlock[32] = {};
    uint32_t resourceTotals[4] = {};
};

class SamplerState : public Resource {
public:
    SamplerState(uint8_t addressU, uint8_t addressV, uint8_t addressW, uint32_t borderColor, uint8_t magFilter,
                 uint8_t minFilter, uint8_t mipFilter, float mipLodBias, uint32_t maxAnisotropy, uint32_t maxMipLevel,
                 uint8_t comparisonFunc);

    uint64_t stateHash = 0; // equal fields give equal hashes within one run
    uint32_t borderColor;   // ARGB, alpha in the top byte
    float mipLodBias;
    uint32_t maxAnisotropy;
    uint32_t maxMipLevel;
    uint8_t addressU;
    uint8_t addressV;
    uint8_t addressW;
    uint8_t magFilter;
    uint8_t minFilter;
    uint8_t mipFilter;
    uint8_t comparisonFunc;
};

enum class ViewKind : uint32_t { ShaderResource = 0, UnorderedAccess = 1, RenderTarget = 2, DepthStencil = 3 };

class ResourceView : public Resource {
public:
    explicit ResourceView(ViewKind kind) : Resource(ResourceType::ResourceView), viewKind(kind) {}

    // Whether shader-side view `a` reads memory that target view `b` writes.
    static bool overlaps(const ResourceView& a, const ResourceView& b);

    Resource* resource = nullptr; // the viewed Texture or Buffer
    ViewKind viewKind;
    TextureFormat format = TextureFormat::UNKNOWN;
    // A texture view over a mip range.
    uint32_t firstMip = 0;
    uint32_t mipCount = 0;
    // A render-target or depth-stencil view's single mip.
    uint32_t mip = 0;
    uint32_t firstSlice = 0;
    uint32_t sliceCount = 0;
    // A buffer view.
    uint32_t firstElement = 0;
    uint32_t elementCount = 0;
    uint32_t flags = 0;
};

class ShaderResourceView : public ResourceView {
public:
    ShaderResourceView() : ResourceView(ViewKind::ShaderResource) {}
};

class UnorderedAccessView : public ResourceView {
public:
    UnorderedAccessView() : ResourceView(ViewKind::UnorderedAccess) {}
};

class RenderTargetView : public ResourceView {
public:
    RenderTargetView() : ResourceView(ViewKind::RenderTarget) {}
};

class DepthStencilView : public ResourceView {
public:
    DepthStencilView() : ResourceView(ViewKind::DepthStencil) {}
};

struct TextureSubResource {
    Texture* texture = nullptr;
    uint32_t mip = 0;
    uint32_t slice = 0;
};

// Mapped memory of one sub-resource.
struct LockedTextureBox {
    void* data = nullptr;
    uint32_t rowPitch = 0;
    uint32_t slicePitch = 0;
};

} // namespace ari
