#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "cstdmf/memory_istream.h"
#include "cstdmf/memory_ostream.h"

namespace {

void writeBytes(MemoryOStream& stream, int32_t count, uint8_t first = 0)
{
    auto* room = static_cast<uint8_t*>(stream.reserve(count));
    for (int32_t i = 0; i < count; ++i)
        room[i] = uint8_t(first + i);
}

TEST(MemoryOStreamTest, SixtyFourByteStreamTakesSixtyFourBytesThenDoublesAtTheNext)
{
    MemoryOStream stream(64);
    const uint8_t* original = stream.data();
    writeBytes(stream, 64);
    EXPECT_EQ(stream.data(), original);
    EXPECT_EQ(stream.capacity(), 64);
    writeBytes(stream, 1, 64);
    EXPECT_EQ(stream.capacity(), 128);
    EXPECT_EQ(stream.size(), 65);
    std::vector<uint8_t> expected(65);
    std::iota(expected.begin(), expected.end(), uint8_t(0));
    EXPECT_EQ(std::memcmp(stream.data(), expected.data(), 65), 0);
}

TEST(MemoryOStreamTest, GrowthIsTheNextWholeMultipleOfTheCapacity)
{
    struct Case {
        int32_t capacity;
        int32_t request;
        int32_t grownTo;
    };
    for (const Case& c :
         {Case{64, 1000, 1024}, Case{64, 200, 256}, Case{64, 128, 192}, Case{4096, 8192, 12288}, Case{0, 5, 6}}) {
        MemoryOStream stream(c.capacity);
        stream.reserve(c.request);
        EXPECT_EQ(stream.capacity(), c.grownTo) << c.capacity << " asked for " << c.request;
        EXPECT_EQ(stream.size(), c.request);
    }
}

class FixedStream : public BinaryOStreamImmovable {
public:
    void* reserve(int32_t nBytes) override
    {
        void* room = bytes_ + used_;
        used_ += nBytes;
        return room;
    }
    uint8_t bytes_[16] = {};
    int32_t used_ = 0;
};

TEST(MemoryOStreamTest, SizeIsKnownOnlyToStreamsThatSayIt)
{
    EXPECT_EQ(MemoryOStream(64).size(), 0);
    FixedStream fixed;
    EXPECT_EQ(fixed.size(), -1);
    const uint8_t blob[3] = {1, 2, 3};
    fixed.addBlob(blob, 3);
    BinaryOStream::Placeholder placeholder = fixed.reservePlaceholder(2);
    EXPECT_EQ(fixed.placeholderData(placeholder), fixed.bytes_ + 3);
}

TEST(MemoryOStreamTest, PlaceholderAddressesTheSameBytesAfterTheBufferMoved)
{
    MemoryOStream stream(8);
    writeBytes(stream, 3);
    BinaryOStream::Placeholder placeholder = stream.reservePlaceholder(4);
    writeBytes(stream, 100);
    std::memcpy(stream.placeholderData(placeholder), "\xAA\xBB\xCC\xDD", 4);
    EXPECT_EQ(stream.data()[3], 0xAA);
    EXPECT_EQ(stream.data()[6], 0xDD);
    EXPECT_EQ(stream.data()[7], 0);
}

TEST(MemoryOStreamTest, ReadingPastTheEndGivesZerosAndRaisesTheErrorFlag)
{
    MemoryOStream stream(64);
    writeBytes(stream, 8, 1);
    const auto* zeros = static_cast<const uint8_t*>(stream.retrieve(10));
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(std::count(zeros, zeros + 10, 0), 10);
    EXPECT_TRUE(stream.error());
    EXPECT_EQ(stream.remainingLength(), 0);
    EXPECT_EQ(stream.retrieve(BinaryIStream::kScratchSize + 1), nullptr);
    EXPECT_EQ(stream.retrieve(-1), nullptr);
    EXPECT_EQ(stream.peek(), 0xFF);
}

TEST(MemoryOStreamTest, ReadsBackWhatWasWrittenAndFinishKeepsThePosition)
{
    MemoryOStream stream(64);
    writeBytes(stream, 5, 10);
    EXPECT_EQ(stream.peek(), 10);
    EXPECT_EQ(*static_cast<const uint8_t*>(stream.retrieve(2)), 10);
    stream.finish();
    EXPECT_EQ(stream.remainingLength(), 3);
    EXPECT_EQ(*static_cast<const uint8_t*>(stream.retrieve(3)), 12);
    EXPECT_FALSE(stream.error());
    stream.reset();
    EXPECT_EQ(stream.size(), 0);
    EXPECT_EQ(stream.remainingLength(), 0);
}

TEST(MemoryOStreamTest, CompactingModeMovesUnreadBytesToTheFrontWhenTheyFit)
{
    MemoryOStream stream(64);
    stream.keepReadData(false);
    writeBytes(stream, 60);
    stream.retrieve(50);
    const uint8_t* original = stream.data();
    auto* room = static_cast<uint8_t*>(stream.reserve(10));
    EXPECT_EQ(stream.data(), original);
    EXPECT_EQ(stream.capacity(), 64);
    EXPECT_EQ(room, stream.data() + 10);
    EXPECT_EQ(stream.size(), 20);
    EXPECT_EQ(stream.remainingLength(), 20);
    EXPECT_EQ(stream.data()[0], 50);
    EXPECT_EQ(stream.data()[9], 59);
}

TEST(MemoryOStreamTest, CompactingModeAllocatesWhenTheLiveBytesFillTheCapacity)
{
    MemoryOStream stream(64);
    stream.keepReadData(false);
    writeBytes(stream, 60);
    stream.retrieve(50);
    auto* room = static_cast<uint8_t*>(stream.reserve(54));
    EXPECT_EQ(stream.capacity(), 128);
    EXPECT_EQ(room, stream.data() + 10);
    EXPECT_EQ(stream.data()[0], 50);
    EXPECT_EQ(stream.remainingLength(), 64);
}

TEST(MemoryOStreamTest, SizesOfTwoGigabytesOrMoreAreRefusedNotWrapped)
{
    MemoryOStream stream(64);
    writeBytes(stream, 1);
    EXPECT_THROW(stream.reserve(std::numeric_limits<int32_t>::max()), std::length_error);
    EXPECT_THROW(stream.reserve(-1), std::length_error);
    EXPECT_EQ(stream.size(), 1);
    EXPECT_EQ(stream.capacity(), 64);
}

TEST(MemoryIStreamTest, ReadsTheBlockAndGivesZerosPastItsEnd)
{
    const uint8_t bytes[4] = {1, 2, 3, 4};
    MemoryIStream stream(bytes, 4);
    EXPECT_EQ(stream.peek(), 1);
    EXPECT_EQ(stream.retrieve(3), bytes);
    EXPECT_EQ(stream.remainingLength(), 1);
    const auto* past = static_cast<const uint8_t*>(stream.retrieve(2));
    EXPECT_EQ(past[0], 0);
    EXPECT_EQ(past[1], 0);
    EXPECT_TRUE(stream.error());
    EXPECT_EQ(stream.remainingLength(), 0);
    EXPECT_EQ(stream.peek(), 0xFF);
}

TEST(MemoryIStreamTest, FinishSkipsWhatIsLeft)
{
    const uint8_t bytes[4] = {1, 2, 3, 4};
    MemoryIStream stream(bytes, 4);
    stream.finish();
    EXPECT_EQ(stream.remainingLength(), 0);
    EXPECT_FALSE(stream.error());
}

} // namespace
