#include "network/tcp_bundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_test_support.h"
#include "cstdmf/memory_istream.h"
#include "network/event_dispatcher.h"
#include "network/input_message_handler.h"
#include "network/network_interface.h"
#include "network/reply_message_handler.h"
#include "test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

const InterfaceElement kFixed("fixed", 1, InterfaceElement::LENGTH_FIXED, 3);
const InterfaceElement kVar1("var1", 2, InterfaceElement::LENGTH_VARIABLE, 1);
const InterfaceElement kVar2("var2", 3, InterfaceElement::LENGTH_VARIABLE, 2);

struct Received {
    uint8_t id;
    int32_t replyId;
    std::string body;
};

class RecordingHandler : public InputMessageHandler {
public:
    void handleMessage(const Address&, MessageHeader& header, BinaryIStream& data) override
    {
        const int32_t n = readAll ? data.remainingLength() : 0;
        const auto* bytes = static_cast<const char*>(data.retrieve(n));
        received.push_back({header.id, header.replyId, std::string(bytes, static_cast<size_t>(n))});
        if (stopAfterFirst)
            *header.stopDispatch = true;
    }
    std::vector<Received> received;
    bool readAll = true;
    bool stopAfterFirst = false;
};

class IgnoringReplyHandler : public ReplyMessageHandler {
public:
    void handleMessage(const Address&, MessageHeader&, BinaryIStream& data, void*) override { data.finish(); }
    void handleException(const NubException&, void*) override {}
};

class TCPBundleTest : public ::testing::Test {
protected:
    TCPBundleTest() : channel_(new RecordingChannel(networkInterface_, Address::ipv4(127, 0, 0, 1, 9000), Channel::TCP))
    {
        for (const InterfaceElement* element : {&kFixed, &kVar1, &kVar2})
            networkInterface_.interfaceTable().serve(*element, element->id(), &handler_);
    }
    ~TCPBundleTest() override { channel_->destroy(); }

    std::string finished(TCPBundle& bundle)
    {
        bundle.finalise();
        return std::string(reinterpret_cast<const char*>(bundle.data()), static_cast<size_t>(bundle.size()));
    }

    Reason dispatch(const std::string& payload)
    {
        MemoryIStream stream(payload.data(), static_cast<int32_t>(payload.size()));
        const Reason reason =
            TCPBundleProcessor::dispatchMessages(stream, *channel_, networkInterface_.interfaceTable());
        stream.finish();
        return reason;
    }

    ScopedFakeClock clock_;
    EventDispatcher main_;
    NetworkInterface networkInterface_{&main_};
    SmartPointer<RecordingChannel> channel_;
    RecordingHandler handler_;
    IgnoringReplyHandler replyHandler_;
};

TEST_F(TCPBundleTest, BundleWithoutRequestsIsTheFlagsByteAndTheMessages)
{
    TCPBundle bundle(channel_.get());
    bundle.clear(true);
    bundle.startMessage(kFixed);
    bundle.addBlob("abc", 3);
    bundle.startMessage(kVar1);
    bundle.addBlob("hi", 2);
    EXPECT_EQ(finished(bundle), std::string("\x00\x01"
                                            "abc"
                                            "\x02\x02"
                                            "hi",
                                            9));
    EXPECT_EQ(bundle.messageCount(), 2);
}

TEST_F(TCPBundleTest, TwoRequestsChainTheirOffsetsAndBothAreDispatched)
{
    TCPBundle bundle(channel_.get());
    bundle.clear(true);
    bundle.startMessage(kFixed);
    bundle.addBlob("abc", 3);
    bundle.startRequest(kVar1, &replyHandler_);
    bundle.addBlob("r1", 2);
    bundle.startRequest(kVar2, &replyHandler_);
    bundle.addBlob("r2", 2);
    bundle.finalise();
    bundle.registerReplyOrders(&networkInterface_.requestManager(), channel_.get());
    const std::string bytes(reinterpret_cast<const char*>(bundle.data()), static_cast<size_t>(bundle.size()));

    // flags 1, first request offset 9 (5 + the 4 bytes of the fixed message).
    ASSERT_EQ(bytes.size(), 5u + 4 + (2 + 8 + 2) + (3 + 8 + 2));
    EXPECT_EQ(bytes.substr(0, 5), std::string("\x01\x09\x00\x00\x00", 5));
    // The first request's next-request offset names the second request (21).
    EXPECT_EQ(bytes.substr(9 + 2 + 4, 4), std::string("\x15\x00\x00\x00", 4));
    EXPECT_EQ(bytes.substr(21 + 3 + 4, 4), std::string("\xFF\xFF\xFF\xFF", 4));

    EXPECT_EQ(dispatch(bytes), REASON_SUCCESS);
    ASSERT_EQ(handler_.received.size(), 3u);
    EXPECT_EQ(handler_.received[0].replyId, -1);
    EXPECT_NE(handler_.received[1].replyId, -1);
    EXPECT_EQ(handler_.received[1].body, "r1");
    EXPECT_EQ(handler_.received[2].replyId, handler_.received[1].replyId + 1);
    EXPECT_EQ(handler_.received[2].body, "r2");
    networkInterface_.requestManager().failRequestsForChannel(channel_.get());
}

TEST_F(TCPBundleTest, OversizedLengthTravelsAfterAllOnesAndReadsBack)
{
    const std::string body(300, 'x');
    TCPBundle bundle(channel_.get());
    bundle.clear(true);
    bundle.startMessage(kVar1);
    bundle.addBlob(body.data(), 300);
    const std::string bytes = finished(bundle);
    EXPECT_EQ(bytes.substr(0, 7), std::string("\x00\x02\xFF\x2C\x01\x00\x00", 7));
    EXPECT_EQ(bytes.size(), 7u + 300);
    EXPECT_EQ(dispatch(bytes), REASON_SUCCESS);
    ASSERT_EQ(handler_.received.size(), 1u);
    EXPECT_EQ(handler_.received[0].body, body);
}

TEST_F(TCPBundleTest, OversizedRequestGetsItsReplyIdInTheRightPlace)
{
    const std::string body(300, 'y');
    TCPBundle bundle(channel_.get());
    bundle.clear(true);
    bundle.startRequest(kVar1, &replyHandler_);
    bundle.addBlob(body.data(), 300);
    bundle.startRequest(kFixed, &replyHandler_);
    bundle.addBlob("abc", 3);
    bundle.finalise();
    bundle.registerReplyOrders(&networkInterface_.requestManager(), channel_.get());
    const std::string bytes(reinterpret_cast<const char*>(bundle.data()), static_cast<size_t>(bundle.size()));

    EXPECT_EQ(dispatch(bytes), REASON_SUCCESS);
    ASSERT_EQ(handler_.received.size(), 2u);
    EXPECT_EQ(handler_.received[0].body, body);
    EXPECT_EQ(handler_.received[1].body, "abc");
    EXPECT_EQ(handler_.received[1].replyId, handler_.received[0].replyId + 1);
    networkInterface_.requestManager().failRequestsForChannel(channel_.get());
}

TEST_F(TCPBundleTest, UnitsAreCountedIn1450ByteSteps)
{
    TCPBundle bundle(channel_.get());
    bundle.clear(true);
    bundle.startMessage(kVar2);
    const std::string body(1450 - 4, 'z');
    bundle.addBlob(body.data(), static_cast<int32_t>(body.size()));
    EXPECT_EQ(bundle.size(), 1450);
    EXPECT_EQ(bundle.lastUnitFreeBytes(), 1450);
    EXPECT_EQ(bundle.unitCount(), 1);
    bundle.addBlob("!", 1);
    EXPECT_EQ(bundle.lastUnitFreeBytes(), 1449);
    EXPECT_EQ(bundle.unitCount(), 2);
    EXPECT_EQ(bundle.currentHeaderSize(), 3);
}

TEST_F(TCPBundleTest, MalformedPayloadsAreDiscarded)
{
    struct Case {
        const char* name;
        std::string payload;
        Reason reason;
        const char* log;
    };
    const std::vector<Case> cases = {
        {"bad flags",
         std::string("\x02\x01"
                     "abc",
                     5),
         REASON_CORRUPTED_PACKET, "invalid flags: 02"},
        {"first request offset too far",
         std::string("\x01\x40\x00\x00\x00\x01"
                     "abc",
                     9),
         REASON_CORRUPTED_PACKET, "out-of-bounds first request offset (got offset 64 > 9 bundle length)"},
        {"unhandled id",
         std::string("\x00\x09"
                     "abc",
                     5),
         REASON_NONEXISTENT_ENTRY, "unhandled message ID 9"},
        {"body too short",
         std::string("\x00\x02\x05"
                     "ab",
                     5),
         REASON_CORRUPTED_PACKET, "chain too short for data of message ID 2 length 5 (have 2 bytes)"},
        {"next request out of bounds",
         std::string("\x01\x05\x00\x00\x00\x01\x00\x00\x00\x00\x70\x00\x00\x00"
                     "abc",
                     17),
         REASON_CORRUPTED_PACKET, "out-of-bounds next request offset (got offset 112 > 17 byte bundle length)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedCapture capture;
        handler_.received.clear();
        EXPECT_EQ(dispatch(c.payload), c.reason);
        EXPECT_EQ(capture.matching(c.log).size(), 1u);
        EXPECT_TRUE(handler_.received.empty());
    }
}

TEST_F(TCPBundleTest, EveryTruncatedPrefixIsRefusedWithoutReadingPastIt)
{
    TCPBundle bundle(channel_.get());
    bundle.clear(true);
    bundle.startMessage(kFixed);
    bundle.addBlob("abc", 3);
    bundle.startRequest(kVar1, &replyHandler_);
    bundle.addBlob(std::string(300, 'q').data(), 300);
    bundle.startRequest(kVar2, &replyHandler_);
    bundle.addBlob("r2", 2);
    const std::string bytes = finished(bundle);
    ScopedCapture capture;
    for (size_t n = 0; n < bytes.size(); ++n) {
        // A prefix that ends on a message boundary is a valid shorter bundle.
        const std::string prefix = bytes.substr(0, n);
        const Reason reason = dispatch(prefix);
        // Prefixes ending exactly after the fixed message or the first
        // request are whole bundles of their own.
        const bool whole = n == 9 || n == 323;
        EXPECT_EQ(reason == REASON_SUCCESS, whole) << n;
    }
}

TEST_F(TCPBundleTest, HandlerStopsTheRestAndLeftoverBytesAreReported)
{
    handler_.readAll = false;
    handler_.stopAfterFirst = true;
    ScopedCapture capture;
    EXPECT_EQ(dispatch(std::string("\x00\x01"
                                   "abc"
                                   "\x01"
                                   "def",
                                   9)),
              REASON_SUCCESS);
    EXPECT_EQ(handler_.received.size(), 1u);
    EXPECT_EQ(capture.matching("Handler for message fixed (ID 1) left 3 bytes").size(), 1u);
}

} // namespace
} // namespace OV::Mercury
