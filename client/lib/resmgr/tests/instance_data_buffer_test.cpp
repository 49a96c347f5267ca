#include "resmgr/instance_data_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

uint32_t countAt(const std::byte* block)
{
    uint32_t count;
    std::memcpy(&count, block, sizeof(count));
    return count;
}

TEST(InstanceDataBufferTest, BlockSizesFollowTheCount)
{
    InstanceDataBuffer buffer(1024);
    std::byte* first = buffer.reserve(0);
    EXPECT_EQ(buffer.used(), 132u);
    std::byte* second = buffer.reserve(2);
    EXPECT_EQ(buffer.used(), 132u + 196u);
    EXPECT_EQ(second - first, 132);
    EXPECT_EQ(countAt(first), 0u);
    EXPECT_EQ(countAt(second), 2u);
}

TEST(InstanceDataBufferTest, GrowthMovesBlocksAndTellsTheListener)
{
    InstanceDataBuffer buffer(150);
    std::byte* block = buffer.reserve(1);
    const ptrdiff_t offset = block - buffer.base();
    std::memset(block + 4, 0x5A, 96);

    std::vector<std::pair<std::byte*, std::byte*>> moves;
    buffer.setRelocationListener([&](std::byte* newBase, std::byte* oldBase) { moves.emplace_back(newBase, oldBase); });
    std::byte* oldBase = buffer.base();
    buffer.reserve(1);

    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].first, buffer.base());
    EXPECT_EQ(moves[0].second, oldBase);
    EXPECT_EQ(buffer.capacity(), 225u);
    const std::byte* moved = buffer.base() + offset;
    EXPECT_EQ(countAt(moved), 1u);
    for (int i = 0; i < 96; ++i)
        ASSERT_EQ(moved[4 + i], std::byte{0x5A});
}

TEST(InstanceDataBufferTest, EmptyOrSmallBufferStillFitsALargeBlock)
{
    InstanceDataBuffer empty;
    empty.reserve(1000);
    EXPECT_EQ(empty.used(), 4u + 96000u);
    EXPECT_GE(empty.capacity(), empty.used());

    InstanceDataBuffer small(8);
    small.reserve(10);
    EXPECT_GE(small.capacity(), 964u);
}

TEST(InstanceDataBufferTest, NodeTransformsAreColumnsCurrentThenPrevious)
{
    std::vector<Matrix> current(4), previous(4);
    for (int n = 0; n < 4; ++n)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                current[n].m[r][c] = static_cast<float>(100 * n + 10 * r + c);
                previous[n].m[r][c] = -current[n].m[r][c] - 1;
            }
    const uint16_t slots[] = {3, 2, 1, 0};
    const uint16_t remap[] = {1, 0, 3};
    const uint32_t indices[] = {2, 0, 1};
    NodeTransformTable table{slots, current.data(), previous.data()};

    InstanceDataBuffer buffer;
    std::byte* block = InstanceDataBuffer::writeNodeTransforms(buffer, table, remap, indices);
    ASSERT_EQ(buffer.used(), 4u + 288u);
    EXPECT_EQ(countAt(block), 3u);

    std::vector<float> floats(72);
    std::memcpy(floats.data(), block + 4, 288);
    const int expectedNodes[] = {slots[remap[2]], slots[remap[0]], slots[remap[1]]};
    for (int half = 0; half < 2; ++half) {
        const std::vector<Matrix>& source = half == 0 ? current : previous;
        for (int e = 0; e < 3; ++e)
            for (int column = 0; column < 3; ++column)
                for (int r = 0; r < 4; ++r)
                    EXPECT_EQ(floats[half * 36 + e * 12 + column * 4 + r], source[expectedNodes[e]].m[r][column])
                        << "half " << half << " entry " << e << " column " << column << " row " << r;
    }
}

} // namespace
