#include "resmgr/memory_streamer.h"

#include <gtest/gtest.h>

#include "resmgr/file_handle_streamer.h"
#include "test_support.h"

namespace {

using namespace ResMgrTest;

TEST(MemoryStreamerTest, ReadsStopAtTheEnd)
{
    const char data[] = "0123456789";
    MemoryStreamer streamer(data, 10);
    ASSERT_TRUE(streamer.setOffset(8));
    char out[8] = {};
    EXPECT_EQ(streamer.read(5, out), 2u);
    EXPECT_EQ(std::string(out, 2), "89");
    EXPECT_EQ(streamer.read(5, out), 0u);
    EXPECT_EQ(streamer.bytesRemaining(), 0u);
    EXPECT_EQ(streamer.size(), 10u);
    EXPECT_TRUE(streamer.hasMemoryBlock());
    EXPECT_EQ(streamer.memoryBlock(), std::make_pair(static_cast<const void*>(data), uint64_t{10}));
}

TEST(MemoryStreamerTest, SkipsAndOffsetsStayInside)
{
    const char data[10] = {};
    MemoryStreamer streamer(data, 10);
    ASSERT_TRUE(streamer.setOffset(2));
    {
        ScopedCapture capture;
        EXPECT_FALSE(streamer.skip(-3));
        EXPECT_TRUE(loggedOnce(capture,
                               "MemoryStreamer::skip - Trying to skip outside the memory block, seek pos: -1, valid "
                               "range: 0 - 10",
                               Logging::Level::Error));
        EXPECT_EQ(capture.records()[0].category, "Other");
    }
    EXPECT_EQ(streamer.bytesRemaining(), 8u);
    EXPECT_TRUE(streamer.skip(-2));
    EXPECT_EQ(streamer.bytesRemaining(), 10u);
    EXPECT_TRUE(streamer.skip(10));
    EXPECT_FALSE(streamer.skip(1));
    EXPECT_FALSE(streamer.skip(INT64_MIN));
    EXPECT_TRUE(streamer.setOffset(10));

    ScopedCapture capture;
    ASSERT_TRUE(streamer.setOffset(4));
    EXPECT_FALSE(streamer.setOffset(11));
    EXPECT_TRUE(loggedOnce(capture,
                           "MemoryStreamer::setOffset - Trying to set the offset past the end of the memory block",
                           Logging::Level::Error));
    EXPECT_EQ(streamer.bytesRemaining(), 6u);
}

TEST(MemoryStreamerTest, EmptyBlock)
{
    MemoryStreamer streamer("", 0);
    char out[1];
    EXPECT_EQ(streamer.read(1, out), 0u);
    EXPECT_TRUE(streamer.skip(0));
    EXPECT_TRUE(streamer.setOffset(0));
    EXPECT_FALSE(streamer.skip(1));
}

// Delivers its content in pieces of a fixed size.
class ChunkyStreamer : public MemoryStreamer {
public:
    ChunkyStreamer(const std::string& data, uint64_t chunk) : MemoryStreamer(data.data(), data.size()), chunk_(chunk) {}
    uint64_t read(uint64_t count, void* destination) override
    {
        return MemoryStreamer::read(std::min(count, chunk_), destination);
    }

private:
    uint64_t chunk_;
};

TEST(StreamCrc32Test, StandardCheckValueWhateverTheChunks)
{
    const std::string check = "123456789";
    for (uint64_t chunk : {1, 2, 4, 9, 131072}) {
        EXPECT_EQ(streamCrc32(IFileStreamerPtr(new ChunkyStreamer(check, chunk))), 0xCBF43926u) << chunk;
    }
    EXPECT_EQ(streamCrc32(IFileStreamerPtr(new MemoryStreamer("", 0))), 0u);
    EXPECT_EQ(streamCrc32(nullptr), 0u);

    const std::string large(300000, 'z');
    const uint32_t whole = streamCrc32(IFileStreamerPtr(new MemoryStreamer(large.data(), large.size())));
    EXPECT_EQ(streamCrc32(IFileStreamerPtr(new ChunkyStreamer(large, 7))), whole);
}

// Claims bytes it never delivers, as a file that shrank would.
class ShrunkStreamer : public MemoryStreamer {
public:
    ShrunkStreamer() : MemoryStreamer("", 0) {}
    uint64_t bytesRemaining() override { return 100; }
};

TEST(StreamCrc32Test, StopsWhenNothingArrives)
{
    EXPECT_EQ(streamCrc32(IFileStreamerPtr(new ShrunkStreamer)), 0u);
}

} // namespace
