#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ari {

enum class TextureFormat : uint32_t {
    UNKNOWN = 0,
    R8G8B8,
    A8R8G8B8,
    X8R8G8B8,
    R5G6B5,
    A1R5G5B5,
    A8,
    A2B10G10R10,
    A8B8G8R8,
    X8B8G8R8,
    G16R16,
    A16B16G16R16,
    R8_UINT,
    R16_UINT,
    R32_UINT,
    G16R16_UINT,
    L8,
    A8L8,
    D16_LOCKABLE,
    D32,
    D32FS8X24,
    D24S8,
    D24X8,
    X24S8,
    X32TS8X24,
    D16,
    L16,
    D32F_LOCKABLE,
    R11G11B10F,
    R16F,
    G16R16F,
    A16B16G16R16F,
    R32F,
    G32R32F,
    A32B32G32R32F,
    A16B16G16R16UINT,
    A32B32G32R32UINT,
    BC1_UNORM,
    BC2_UNORM,
    BC3_UNORM,
    BC4_UNORM,
    BC4_SNORM,
    BC5_UNORM,
    BC6H_UF16,
    BC6H_SF16,
    BC7_UNORM,
    DEPTH_INTZ,
    COLOR_NULL,
};

inline constexpr uint32_t textureFormatCount = 48;

// The format's own name ("A8R8G8B8"); empty outside the table.
std::string_view formatName(TextureFormat format);
// Formats BC1_UNORM to BC7_UNORM: 4 x 4 pixels per block.
bool isBlockCompressed(TextureFormat format);
// 0 for UNKNOWN, COLOR_NULL and values outside the table.
uint32_t formatBitsPerPixel(TextureFormat format);

struct SubresourceLayout {
    uint32_t rowCount = 0; // pixel rows, or block rows of a compressed format
    uint32_t depth = 0;    // slices of a volume texture, 0 otherwise
    uint32_t totalBytes = 0;
    uint32_t rowPitch = 0;
    uint32_t slicePitch = 0; // 0 unless a volume texture
};

// Right, bottom and back are exclusive.
struct TextureBox {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t front = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;
    uint32_t back = 0;
};

struct TexturePoint {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t z = 0;
};

// resourceType is an ari::ResourceType value; 2 (volume) counts the depth.
SubresourceLayout calculateSubresourcePitches(uint32_t width, uint32_t height, uint32_t depth, TextureFormat format,
                                              uint32_t resourceType);

// Where a box's origin lies in mapped sub-resource memory; 0 for no box.
size_t boxByteOffset(const TextureBox* box, TextureFormat format, uint32_t rowPitch, uint32_t slicePitch);

// Copies pixel rows between two layouts, in one block when they agree (and,
// with `exact`, the rows fill their pitch), else row by row and slice by
// slice. A slice count of 0 is one slice of `rowCount` rows.
void copySubresourceRows(void* destination, uint32_t destinationRowPitch, uint32_t destinationSlicePitch,
                         const void* source, uint32_t sourceRowPitch, uint32_t sourceSlicePitch, uint32_t rowCount,
                         uint32_t bytesPerRow, uint32_t sliceCount, uint32_t smallerSliceSize, bool exact);

} // namespace ari
