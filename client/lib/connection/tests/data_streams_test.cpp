#include "connection/data_streams.h"

#include <gtest/gtest.h>

#include "cstdmf/memory_istream.h"
#include "cstdmf/tests/app_log_capture.h"
#include "network/udp_bundle.h"

namespace OV {
namespace {

TEST(DataStreams, OnePassSendsHeaderAndFragmentWithinTheBudget)
{
    DataStreamScheduler scheduler;
    std::string error;
    const StringDataOStream* stream = scheduler.createStringStream(2000000, "0123456789", "", error);
    ASSERT_NE(stream, nullptr) << error;
    const uint16_t id = stream->id();
    Mercury::UDPBundle bundle;
    int32_t budget = 1000;
    SendingCallbacks events;
    EXPECT_EQ(scheduler.sendData(bundle, budget, events), 10);
    EXPECT_EQ(budget, 973);
    EXPECT_EQ(bundle.messageCount(), 2);
    EXPECT_EQ(events.started, std::vector<uint16_t>{id});
    ASSERT_EQ(events.ended.size(), 1u);
    EXPECT_EQ(events.ended[0], std::make_pair(id, true));
    EXPECT_TRUE(scheduler.empty());
}

TEST(DataStreams, CreationChecksAndIds)
{
    DataStreamScheduler scheduler;
    std::string error;
    EXPECT_EQ(scheduler.createStringStream(100, "", "", error), nullptr);
    EXPECT_EQ(error, "Stream must not be empty");
    EXPECT_NE(scheduler.createStringStream(100, std::string(90, 'x'), std::string(10, 'd'), error), nullptr);
    EXPECT_EQ(scheduler.createStringStream(100, std::string(91, 'x'), std::string(10, 'd'), error), nullptr);
    EXPECT_EQ(error, "Stream size is too big. must not exceed 100");
    EXPECT_EQ(scheduler.createStringStream(1000, "x", std::string(255, 'd'), error), nullptr);
    EXPECT_EQ(error, "Description must be 254 chars or less");

    DataStreamScheduler::nextStreamID(0xFFFE);
    EXPECT_EQ(DataStreamScheduler::takeStreamID(), 0xFFFE);
    EXPECT_EQ(DataStreamScheduler::takeStreamID(), 1);
}

TEST(DataStreams, AbortReportsEveryQueuedStream)
{
    DataStreamScheduler scheduler;
    std::string error;
    const uint16_t first = scheduler.createStringStream(1000, "a", "", error)->id();
    const uint16_t second = scheduler.createStringStream(1000, "b", "", error)->id();
    SendingCallbacks events;
    scheduler.abortAll(events);
    EXPECT_TRUE(scheduler.empty());
    ASSERT_EQ(events.ended.size(), 2u);
    EXPECT_EQ(events.ended[0], std::make_pair(first, false));
    EXPECT_EQ(events.ended[1], std::make_pair(second, false));
}

std::string piece(uint16_t id, uint8_t sequence, uint8_t flag, const std::string& bytes)
{
    std::string message{static_cast<char>(id & 0xFF), static_cast<char>(id >> 8), static_cast<char>(sequence),
                        static_cast<char>(flag)};
    return message + bytes;
}

std::optional<Downloads::Completed> feed(Downloads& downloads, const std::string& message, bool header = false)
{
    MemoryIStream stream(message.data(), static_cast<int32_t>(message.size()));
    if (header) {
        downloads.onHeader(stream);
        return std::nullopt;
    }
    return downloads.onFragment(stream);
}

TEST(DataStreams, DownloadsJoinInArrivalOrder)
{
    Downloads downloads;
    feed(downloads, std::string("\x07\x00\x04name", 7), true);
    EXPECT_FALSE(feed(downloads, piece(7, 5, 0, "five ")));
    EXPECT_FALSE(feed(downloads, piece(7, 3, 0, "three ")));
    const auto done = feed(downloads, piece(7, 4, 1, "four"));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->id, 7);
    EXPECT_EQ(done->description, "name");
    EXPECT_EQ(done->data, "five three four");
    EXPECT_EQ(downloads.size(), 0u);
}

TEST(DataStreams, ADownloadPastTheCapIsDropped)
{
    OVTest::AppLogCapture log;
    Downloads downloads;
    downloads.cap(8);
    EXPECT_FALSE(feed(downloads, piece(9, 0, 0, "12345")));
    EXPECT_FALSE(feed(downloads, piece(9, 1, 1, "6789")));
    EXPECT_EQ(downloads.size(), 0u);
    bool logged = false;
    for (const auto& record : log.records())
        logged = logged || record.text.find("Dropping download 9") != std::string::npos;
    EXPECT_TRUE(logged);
}

} // namespace
} // namespace OV
