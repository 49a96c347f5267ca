#include "ari/resource.h"
#include "ari/op_status.h"
#include "ari/texture_format.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using ari::TextureFormat;

TEST(TextureFormat, NamesAndBits)
{
    EXPECT_EQ(ari::formatName(TextureFormat::A8R8G8B8), "A8R8G8B8");
    EXPECT_EQ(ari::formatName(TextureFormat::COLOR_NULL), "COLOR_NULL");
    EXPECT_EQ(ari::formatName(static_cast<TextureFormat>(48)), "");
    EXPECT_EQ(ari::formatBitsPerPixel(TextureFormat::A32B32G32R32F), 128u);
    EXPECT_EQ(ari::formatBitsPerPixel(TextureFormat::BC1_UNORM), 4u);
    EXPECT_EQ(ari::formatBitsPerPixel(static_cast<TextureFormat>(99)), 0u);
    EXPECT_TRUE(ari::isBlockCompressed(TextureFormat::BC1_UNORM));
    EXPECT_TRUE(ari::isBlockCompressed(TextureFormat::BC7_UNORM));
    EXPECT_FALSE(ari::isBlockCompressed(TextureFormat::DEPTH_INTZ));
}

TEST(TextureFormat, SubresourcePitches)
{
    struct Case {
        uint32_t width, height, depth;
        TextureFormat format;
        uint32_t type;
        ari::SubresourceLayout expected;
    };
    const Case cases[] = {
        {256, 256, 1, TextureFormat::A8R8G8B8, 1, {256, 0, 262144, 1024, 0}},
        {256, 256, 1, TextureFormat::BC1_UNORM, 1, {64, 0, 32768, 512, 0}},
        {2, 2, 1, TextureFormat::BC3_UNORM, 1, {1, 0, 16, 16, 0}},
        {0, 0, 1, TextureFormat::BC3_UNORM, 1, {0, 0, 0, 0, 0}},
        {3, 5, 1, TextureFormat::R8G8B8, 1, {5, 0, 45, 9, 0}},
        {64, 64, 8, TextureFormat::R16F, 2, {64, 8, 65536, 128, 8192}},
    };
    for (const Case& c : cases) {
        const auto layout = ari::calculateSubresourcePitches(c.width, c.height, c.depth, c.format, c.type);
        EXPECT_EQ(layout.rowCount, c.expected.rowCount) << c.width;
        EXPECT_EQ(layout.depth, c.expected.depth) << c.width;
        EXPECT_EQ(layout.totalBytes, c.expected.totalBytes) << c.width;
        EXPECT_EQ(layout.rowPitch, c.expected.rowPitch) << c.width;
        EXPECT_EQ(layout.slicePitch, c.expected.slicePitch) << c.width;
    }
}

TEST(TextureFormat, BoxOffsets)
{
    const ari::TextureBox box{8, 4, 2, 16, 16, 3};
    EXPECT_EQ(ari::boxByteOffset(nullptr, TextureFormat::A8R8G8B8, 1024, 0), 0u);
    EXPECT_EQ(ari::boxByteOffset(&box, TextureFormat::A8R8G8B8, 1024, 65536), 4 * 8 + 1024 * 4 + 65536 * 2u);
    EXPECT_EQ(ari::boxByteOffset(&box, TextureFormat::BC3_UNORM, 512, 4096), 16 * 2 + 512 * 1 + 4096 * 2u);
}

TEST(TextureFormat, CopyRowsBetweenPitches)
{
    std::vector<uint8_t> source(4 * 8);
    std::iota(source.begin(), source.end(), 1);
    std::vector<uint8_t> destination(4 * 6, 0);
    // Rows of 5 bytes from a pitch of 8 into a pitch of 6.
    ari::copySubresourceRows(destination.data(), 6, 0, source.data(), 8, 0, 4, 5, 0, 0, true);
    for (int row = 0; row < 4; ++row) {
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(destination[row * 6 + i], i < 5 ? source[row * 8 + i] : 0) << row << " " << i;
        }
    }

    // Equal layouts copy the whole block, padding included, unless exact.
    std::vector<uint8_t> same(source.size(), 0);
    ari::copySubresourceRows(same.data(), 8, 0, source.data(), 8, 0, 4, 5, 0, 0, false);
    EXPECT_EQ(same, source);
    std::vector<uint8_t> exact(source.size(), 0);
    ari::copySubresourceRows(exact.data(), 8, 0, source.data(), 8, 0, 4, 5, 0, 0, true);
    EXPECT_EQ(exact[5], 0);
    EXPECT_EQ(exact[4], source[4]);
}

TEST(ResourceView, TextureViewsOverlapByMipAndSlice)
{
    ari::Texture cube(ari::ResourceType::CubeTexture);
    ari::ShaderResourceView cube0, cube1;
    cube0.resource = cube1.resource = &cube;
    cube0.mipCount = cube1.mipCount = 1;
    cube0.sliceCount = cube1.sliceCount = 1;
    cube1.firstSlice = 1;
    ari::RenderTargetView face3;
    face3.resource = &cube;
    face3.firstSlice = 3;
    face3.sliceCount = 1;
    EXPECT_TRUE(ari::ResourceView::overlaps(cube0, face3));
    EXPECT_FALSE(ari::ResourceView::overlaps(cube1, face3));
    face3.mip = 1;
    EXPECT_FALSE(ari::ResourceView::overlaps(cube0, face3));

    ari::Texture other;
    ari::RenderTargetView elsewhere;
    elsewhere.resource = &other;
    elsewhere.sliceCount = 1;
    EXPECT_FALSE(ari::ResourceView::overlaps(cube0, elsewhere));
}

TEST(ResourceView, BufferViewsOverlapByByteRange)
{
    ari::Buffer buffer;
    buffer.desc.structureStride = 16;
    ari::ShaderResourceView a;
    ari::UnorderedAccessView b;
    a.resource = b.resource = &buffer;
    a.firstElement = 0;
    a.elementCount = 4;
    b.firstElement = 4;
    b.elementCount = 4;
    EXPECT_FALSE(ari::ResourceView::overlaps(a, b));
    a.elementCount = 5;
    EXPECT_TRUE(ari::ResourceView::overlaps(a, b));
    // A formatted view counts its format's bytes: 4 elements of R32F end at 16.
    a.format = TextureFormat::R32F;
    a.elementCount = 4;
    b.firstElement = 1;
    EXPECT_FALSE(ari::ResourceView::overlaps(a, b));
}

TEST(SamplerState, EqualFieldsHashEqually)
{
    const ari::SamplerState a(1, 1, 1, 0xFF000000, 2, 2, 2, 0.0f, 16, 13, 0);
    const ari::SamplerState b(1, 1, 1, 0xFF000000, 2, 2, 2, -0.0f, 16, 13, 0);
    const ari::SamplerState c(1, 1, 3, 0xFF000000, 2, 2, 2, 0.0f, 16, 13, 0);
    EXPECT_EQ(a.type, ari::ResourceType::SamplerState);
    EXPECT_EQ(a.nativeHandle, nullptr);
    EXPECT_EQ(a.stateHash, b.stateHash);
    EXPECT_NE(a.stateHash, c.stateHash);
}

TEST(OpStatus, Texts)
{
    EXPECT_EQ(ari::errorCodeToString(0x12345678), "Unknown error with code - 0x12345678");
    EXPECT_EQ(ari::errorCodeToString(0), "No error occurred. ");
    EXPECT_EQ(ari::errorCodeToString(ari::status::fail), "An undetermined error occurred");
    EXPECT_EQ(ari::errorCodeToString(static_cast<ari::OpStatus>(0x887C0002u)), "The file was not found. ");
    // DXGI codes the back end translates have no text of their own.
    EXPECT_EQ(ari::errorCodeToString(static_cast<ari::OpStatus>(0x887A0005u)), "Unknown error with code - 0x887a0005");
    EXPECT_TRUE(ari::isDeviceUnusable(ari::status::deviceReset));
    EXPECT_FALSE(ari::isDeviceUnusable(ari::status::invalidCall));
}

} // namespace
