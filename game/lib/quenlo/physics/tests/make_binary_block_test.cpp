#include "quenlo/physics/make_binary_block.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"

namespace {

TEST(MakeBinaryBlockTest, CopiesEveryByteIntoANewBlock)
{
    Logging::testing::ScopedCapture capture;
    std::string bytes = "abc";
    bytes += '\0';
    bytes += "defghi";
    bytes += '\0';
    bytes += "jklmnopqr";
    ASSERT_EQ(bytes.size(), 20u);
    ASSERT_EQ(bytes[3], '\0');
    ASSERT_EQ(bytes[10], '\0');

    BinaryPtr block = Physics::makeBinaryBlock(bytes);
    EXPECT_EQ(block->refCount(), 1);
    ASSERT_EQ(block->length(), 20u);
    EXPECT_EQ(std::string(block->cdata(), block->length()), bytes);

    // The block keeps its own copy, and each call makes a new one.
    const std::string original = bytes;
    bytes.assign(20, 'x');
    EXPECT_EQ(std::string(block->cdata(), block->length()), original);
    BinaryPtr again = Physics::makeBinaryBlock(bytes);
    EXPECT_NE(again.get(), block.get());

    BinaryPtr empty = Physics::makeBinaryBlock(std::string());
    EXPECT_EQ(empty->length(), 0u);
    EXPECT_TRUE(capture.records().empty());
}

} // namespace
