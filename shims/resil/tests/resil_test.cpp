#include "resil/resil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

int allocations = 0;
int frees = 0;

void* countingAllocate(size_t size)
{
    ++allocations;
    return std::malloc(size);
}

void countingFree(void* block)
{
    ++frees;
    std::free(block);
}

TEST(ResIL, StartsOnceAndHoldsPixelsThroughTheProgramsAllocator)
{
    const ResIL::Option option{0x603, 0x602};
    ASSERT_TRUE(ResIL::init(countingAllocate, countingFree, &option, 1));
    EXPECT_FALSE(ResIL::init(nullptr, nullptr, nullptr, 0));
    EXPECT_TRUE(ResIL::isInitialised());
    EXPECT_EQ(ResIL::integerOption(0x603), 0x602);
    EXPECT_EQ(ResIL::integerOption(0x604), 0);

    // Two rows of 2 x 4 bytes, 12 bytes apart.
    std::vector<uint8_t> source(24);
    for (size_t i = 0; i < source.size(); ++i) {
        source[i] = static_cast<uint8_t>(i);
    }
    {
        ResIL::Image image;
        EXPECT_FALSE(image.fill(source.data(), 4, 2, 2, 4));
        EXPECT_EQ(image.pixels(), nullptr);
        ASSERT_TRUE(image.fill(source.data(), 12, 2, 2, 4));
        EXPECT_EQ(image.width(), 2u);
        EXPECT_EQ(image.pixels()[7], 7);
        EXPECT_EQ(image.pixels()[8], 12);
        ASSERT_TRUE(image.fill(source.data(), 12, 1, 1, 4));
        EXPECT_EQ(frees, 1);
    }
    EXPECT_EQ(allocations, 2);
    EXPECT_EQ(frees, 2);

    ResIL::shutdown();
    EXPECT_FALSE(ResIL::isInitialised());
    ResIL::Image unstarted;
    EXPECT_FALSE(unstarted.fill(source.data(), 12, 2, 2, 4));
}

} // namespace
