#include "ari/texture_format.h"

#include <algorithm>
#include <cstring>

namespace ari {

namespace {

struct FormatEntry {
    std::string_view name;
    uint32_t bitsPerPixel;
};

constexpr FormatEntry formatTable[textureFormatCount] = {
    {"UNKNOWN", 0},
    {"R8G8B8", 24},
    {"A8R8G8B8", 32},
    {"X8R8G8B8", 32},
    {"R5G6B5", 16},
    {"A1R5G5B5", 16},
    {"A8", 8},
    {"A2B10G10R10", 32},
    {"A8B8G8R8", 32},
    {"X8B8G8R8", 32},
    {"G16R16", 32},
    {"A16B16G16R16", 64},
    {"R8_UINT", 8},
    {"R16_UINT", 16},
    {"R32_UINT", 32},
    {"G16R16_UINT", 32},
    {"L8", 8},
    {"A8L8", 16},
    {"D16_LOCKABLE", 16},
    {"D32", 32},
    {"D32FS8X24", 64},
    {"D24S8", 32},
    {"D24X8", 32},
    {"X24S8", 32},
    {"X32TS8X24", 64},
    {"D16", 16},
    {"L16", 16},
    {"D32F_LOCKABLE", 32},
    {"R11G11B10F", 32},
    {"R16F", 16},
    {"G16R16F", 32},
    {"A16B16G16R16F", 64},
    {"R32F", 32},
    {"G32R32F", 64},
    {"A32B32G32R32F", 128},
    {"A16B16G16R16UINT", 64},
    {"A32B32G32R32UINT", 128},
    {"BC1_UNORM", 4},
    {"BC2_UNORM", 8},
    {"BC3_UNORM", 8},
    {"BC4_UNORM", 4},
    {"BC4_SNORM", 4},
    {"BC5_UNORM", 8},
    {"BC6H_UF16", 8},
    {"BC6H_SF16", 8},
    {"BC7_UNORM", 8},
    {"DEPTH_INTZ", 32},
    {"COLOR_NULL", 0},
};

constexpr uint32_t volumeTextureType = 2;

// Bytes of one 4 x 4 block: 8 for the 4-bit formats, 16 for the 8-bit ones.
uint32_t blockBytes(TextureFormat format)
{
    return 2 * formatBitsPerPixel(format);
}

} // namespace

std::string_view formatName(TextureFormat format)
{
    const auto index = static_cast<uint32_t>(format);
    return index < textureFormatCount ? formatTable[index].name : std::string_view{};
}

bool isBlockCompressed(TextureFormat format)
{
    return format >= TextureFormat::BC1_UNORM && format <= TextureFormat::BC7_UNORM;
}

uint32_t formatBitsPerPixel(TextureFormat format)
{
    const auto index = static_cast<uint32_t>(format);
    return index < textureFormatCount ? formatTable[index].bitsPerPixel : 0;
}

SubresourceLayout calculateSubresourcePitches(uint32_t width, uint32_t height, uint32_t depth, TextureFormat format,
                                              uint32_t resourceType)
{
    SubresourceLayout layout;
    if (isBlockCompressed(format)) {
        const uint32_t blocksAcross = width == 0 ? 0 : std::max(width / 4, 1u);
        const uint32_t blockRows = height == 0 ? 0 : std::max(height / 4, 1u);
        layout.rowPitch = blockBytes(format) * blocksAcross;
        layout.rowCount = blockRows;
    } else {
        layout.rowPitch = static_cast<uint32_t>((uint64_t{width} * formatBitsPerPixel(format) + 7) / 8);
        layout.rowCount = height;
    }
    layout.totalBytes = layout.rowPitch * layout.rowCount;
    if (resourceType == volumeTextureType) {
        layout.depth = depth;
        layout.slicePitch = layout.totalBytes;
        layout.totalBytes *= depth;
    }
    return layout;
}

size_t boxByteOffset(const TextureBox* box, TextureFormat format, uint32_t rowPitch, uint32_t slicePitch)
{
    if (box == nullptr) {
        return 0;
    }
    if (isBlockCompressed(format)) {
        return size_t{blockBytes(format)} * (box->left / 4) + size_t{rowPitch} * (box->top / 4) +
               size_t{slicePitch} * box->front;
    }
    return size_t{formatBitsPerPixel(format) / 8} * box->left + size_t{rowPitch} * box->top +
           size_t{slicePitch} * box->front;
}

void copySubresourceRows(void* destination, uint32_t destinationRowPitch, uint32_t destinationSlicePitch,
                         const void* source, uint32_t sourceRowPitch, uint32_t sourceSlicePitch, uint32_t rowCount,
                         uint32_t bytesPerRow, uint32_t sliceCount, uint32_t smallerSliceSize, bool exact)
{
    if (sliceCount == 0) {
        sliceCount = 1;
        sourceSlicePitch = sourceRowPitch * rowCount;
        destinationSlicePitch = destinationRowPitch * rowCount;
        smallerSliceSize = rowCount * std::min(sourceRowPitch, destinationRowPitch);
    }
    auto* to = static_cast<uint8_t*>(destination);
    const auto* from = static_cast<const uint8_t*>(source);
    const bool samePitches = sourceRowPitch == destinationRowPitch && sourceSlicePitch == destinationSlicePitch;
    const bool rowsFill = bytesPerRow == sourceRowPitch && smallerSliceSize == sourceSlicePitch;
    if (samePitches && (!exact || rowsFill)) {
        std::memcpy(to, from, size_t{sliceCount} * sourceSlicePitch);
        return;
    }
    for (uint32_t slice = 0; slice < sliceCount; ++slice) {
        for (uint32_t row = 0; row < rowCount; ++row) {
            std::memcpy(to + size_t{slice} * destinationSlicePitch + size_t{row} * destinationRowPitch,
                        from + size_t{slice} * sourceSlicePitch + size_t{row} * sourceRowPitch, bytesPerRow);
        }
    }
}

} // namespace ari
