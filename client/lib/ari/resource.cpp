#include "ari/resource.h"

#include <cstring>

namespace ari {

namespace {

constexpr uint64_t fnvOffsetBasis = 0xcbf29ce484222325ull;
constexpr uint64_t fnvPrime = 0x100000001b3ull;

uint64_t fnv1a(const void* data, size_t size)
{
    uint64_t hash = fnvOffsetBasis;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * fnvPrime;
    }
    return hash;
}

template <typename T>
void combine(uint64_t& seed, const T& value)
{
    seed ^= fnv1a(&value, sizeof value) + (seed << 5) + (seed >> 3) + 0x9e3779b97f4a7c15ull;
}

bool rangesIntersect(uint64_t firstA, uint64_t endA, uint64_t firstB, uint64_t endB)
{
    return firstA < endB && firstB < endA;
}

uint32_t elementBytes(const ResourceView& view)
{
    if (view.format == TextureFormat::UNKNOWN) {
        return static_cast<const Buffer*>(view.resource)->desc.structureStride;
    }
    if (isBlockCompressed(view.format)) {
        return 0;
    }
    return formatBitsPerPixel(view.format) / 8;
}

} // namespace

SamplerState::SamplerState(uint8_t addressU, uint8_t addressV, uint8_t addressW, uint32_t borderColor,
                           uint8_t magFilter, uint8_t minFilter, uint8_t mipFilter, float mipLodBias,
                           uint32_t maxAnisotropy, uint32_t maxMipLevel, uint8_t comparisonFunc)
    : Resource(ResourceType::SamplerState), borderColor(borderColor), mipLodBias(mipLodBias),
      maxAnisotropy(maxAnisotropy), maxMipLevel(maxMipLevel), addressU(addressU), addressV(addressV),
      addressW(addressW), magFilter(magFilter), minFilter(minFilter), mipFilter(mipFilter),
      comparisonFunc(comparisonFunc)
{
    // -0.0 and 0.0 are one bias.
    const float bias = mipLodBias == 0.0f ? 0.0f : mipLodBias;
    uint64_t seed = 0;
    combine(seed, borderColor);
    combine(seed, bias);
    combine(seed, maxAnisotropy);
    combine(seed, maxMipLevel);
    for (uint8_t field : {addressU, addressV, addressW, magFilter, minFilter, mipFilter, comparisonFunc}) {
        combine(seed, field);
    }
    stateHash = seed;
}

bool ResourceView::overlaps(const ResourceView& a, const ResourceView& b)
{
    if (a.resource != b.resource || a.resource == nullptr) {
        return false;
    }
    switch (a.resource->type) {
    case ResourceType::Texture2D:
    case ResourceType::VolumeTexture:
    case ResourceType::CubeTexture: {
        // A shader view of a cube counts cubes, a target view counts faces.
        const uint64_t scale = a.resource->type == ResourceType::CubeTexture ? 6 : 1;
        const bool mipInside = b.mip >= a.firstMip && b.mip < uint64_t{a.firstMip} + a.mipCount;
        return mipInside && rangesIntersect(a.firstSlice * scale, (uint64_t{a.firstSlice} + a.sliceCount) * scale,
                                            b.firstSlice, uint64_t{b.firstSlice} + b.sliceCount);
    }
    case ResourceType::Buffer: {
        const uint64_t sizeA = elementBytes(a);
        const uint64_t sizeB = elementBytes(b);
        return rangesIntersect(a.firstElement * sizeA, (uint64_t{a.firstElement} + a.elementCount) * sizeA,
                               b.firstElement * sizeB, (uint64_t{b.firstElement} + b.elementCount) * sizeB);
    }
    default:
        return false;
    }
}

} // namespace ari
