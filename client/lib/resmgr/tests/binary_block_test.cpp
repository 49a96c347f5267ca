#include "resmgr/binary_block.h"

#include <gtest/gtest.h>

#include <sstream>

#include "test_support.h"

namespace {

using namespace ResMgrTest;

TEST(BinaryBlockTest, OwningBlockCopiesAndEmptyStillAllocates)
{
    const char source[] = "hello";
    BinaryPtr copy(new BinaryBlock(source, 5));
    EXPECT_NE(copy->cdata(), source);
    EXPECT_EQ(text(copy), "hello");
    EXPECT_FALSE(copy->isView());

    BinaryPtr empty(new BinaryBlock(nullptr, 0));
    EXPECT_EQ(empty->length(), 0u);
    EXPECT_NE(empty->cdata(), nullptr);
}

TEST(BinaryBlockTest, ViewKeepsItsOwnerAlive)
{
    BinaryPtr owner = block("0123456789");
    const char* inside = owner->cdata() + 3;
    BinaryPtr view(new BinaryBlock(inside, 4, BinaryBlock::OwnerPtr(owner.get())));
    EXPECT_EQ(owner->refCount(), 2);
    owner.reset();
    EXPECT_EQ(view->cdata(), inside);
    EXPECT_EQ(text(view), "3456"); // the owner's memory is still there
    EXPECT_TRUE(view->isView());
}

TEST(BinaryBlockTest, StreamConstructorReadsWhatIsLeft)
{
    std::istringstream stream(std::string(50, 'x'));
    stream.seekg(10);
    BinaryPtr b(new BinaryBlock(stream, 100));
    EXPECT_EQ(b->length(), 40u);
    EXPECT_EQ(text(b), std::string(40, 'x'));
    // Room up to the requested length is zeroed, and the stream is at its end.
    EXPECT_EQ(b->cdata()[40], '\0');
    EXPECT_EQ(b->cdata()[99], '\0');
    EXPECT_EQ(stream.peek(), std::char_traits<char>::eof());

    std::istringstream partial("abcdef");
    BinaryPtr two(new BinaryBlock(partial, 2));
    EXPECT_EQ(text(two), "ab");
    EXPECT_EQ(partial.tellg(), 2);
}

TEST(BinaryBlockTest, FailedAllocationGivesAnEmptyBlockAndOneInfoLine)
{
    ScopedCapture capture;
    const uint64_t huge = uint64_t{1} << 60;
    BinaryPtr b(new BinaryBlock(nullptr, huge));
    EXPECT_EQ(b->cdata(), nullptr);
    EXPECT_EQ(b->length(), 0u);
    EXPECT_TRUE(loggedOnce(capture, "BinaryBlock: Failed to alloc 1152921504606846976 bytes", Logging::Level::Info));

    std::istringstream stream("abc");
    BinaryPtr fromStream(new BinaryBlock(stream, static_cast<std::streamoff>(huge)));
    EXPECT_EQ(fromStream->length(), 0u);
    EXPECT_TRUE(loggedOnce(capture, "(creating from stream)", Logging::Level::Info));
}

TEST(BinaryBlockTest, ZeroLengthFromStreamLogsNothing)
{
    ScopedCapture capture;
    std::istringstream stream("abc");
    BinaryPtr b(new BinaryBlock(stream, 0));
    EXPECT_EQ(b->length(), 0u);
    EXPECT_TRUE(capture.records().empty());
}

} // namespace
