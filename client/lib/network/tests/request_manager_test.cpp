#include "network/request_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_test_support.h"
#include "cstdmf/memory_istream.h"
#include "network/event_dispatcher.h"
#include "network/network_interface.h"
#include "network/reply_message_handler.h"
#include "test_support.h"
#include "wire_test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

const InterfaceElement kRequest("request", 4, InterfaceElement::LENGTH_FIXED, 0);

// Records every outcome it hears, one string each.
class OutcomeHandler : public ReplyMessageHandler {
public:
    void handleMessage(const Address& source, MessageHeader& header, BinaryIStream& data, void* arg) override
    {
        std::string body(static_cast<const char*>(data.retrieve(header.length)), static_cast<size_t>(header.length));
        outcomes.push_back("reply:" + body + "@" + source.c_str() + argText(arg));
    }
    void handleException(const NubException& exception, void* arg) override
    {
        outcomes.push_back(std::string("exception:") + reasonToString(exception.reason) + argText(arg));
    }
    std::vector<std::string> outcomes;

private:
    static std::string argText(void* arg) { return arg != nullptr ? std::string("#") + static_cast<char*>(arg) : ""; }
};

class ShutdownSafeHandler : public ShutdownSafeReplyMessageHandler {
public:
    void handleMessage(const Address&, MessageHeader&, BinaryIStream&, void*) override {}
    void handleException(const NubException& exception, void*) override { reasons.push_back(exception.reason); }
    std::vector<int32_t> reasons;
};

class RequestManagerTest : public ::testing::Test {
protected:
    // Sends one request off-channel through a bundle and answers its id.
    int32_t sendRequest(ReplyMessageHandler& handler, int32_t timeoutMicros = 5000000, void* arg = nullptr,
                        Channel* channel = nullptr)
    {
        UDPBundle bundle(0, channel);
        bundle.startRequest(kRequest, &handler, arg, timeoutMicros);
        bundle.finalise();
        bundle.registerReplyOrders(&manager(), channel);
        return Packet::loadLittleEndian<int32_t>(bundle.replyExpectations()[0].replyIdLocation);
    }

    void reply(int32_t id, const std::string& body, const Address& from)
    {
        Bytes bytes = le32(static_cast<uint32_t>(id));
        bytes.insert(bytes.end(), body.begin(), body.end());
        MemoryIStream data(bytes.data(), static_cast<int32_t>(bytes.size()));
        MessageHeader header;
        header.id = 255;
        header.length = static_cast<int32_t>(bytes.size());
        manager().handleMessage(from, header, data);
        data.finish();
    }

    RequestManager& manager() { return networkInterface_.requestManager(); }

    ScopedFakeClock clock_;
    EventDispatcher main_;
    NetworkInterface networkInterface_{&main_};
};

TEST_F(RequestManagerTest, ReplyIdsStartInRangeAndWrap)
{
    const int32_t first = manager().nextReplyId();
    EXPECT_GE(first, 10101);
    EXPECT_LE(first, 110100);
    OutcomeHandler handler;
    EXPECT_EQ(sendRequest(handler), first);

    manager().nextReplyId(1000000);
    EXPECT_EQ(sendRequest(handler), 1000000);
    EXPECT_EQ(sendRequest(handler), 1);
    EXPECT_EQ(manager().nextReplyId(), 2);
    manager().cancelRequestsFor(&handler, REASON_CANCELLED);
}

TEST_F(RequestManagerTest, OffChannelRequestTimesOut)
{
    OutcomeHandler handler;
    char tag[] = "t";
    const int32_t id = sendRequest(handler, 5000000, tag);
    clock_.advanceMs(4999);
    main_.runOnce();
    EXPECT_TRUE(handler.outcomes.empty());
    clock_.advanceMs(1);
    main_.runOnce();
    EXPECT_EQ(handler.outcomes, (std::vector<std::string>{"exception:REASON_TIMER_EXPIRED#t"}));
    EXPECT_EQ(manager().numPending(), 0u);

    ScopedCapture capture;
    reply(id, "late", Address::ipv4(1, 1, 1, 1, 1));
    EXPECT_EQ(capture.matching("Couldn't find handler for reply id").size(), 1u);
    EXPECT_EQ(handler.outcomes.size(), 1u);
}

TEST_F(RequestManagerTest, ReplyReachesItsHandlerOnce)
{
    OutcomeHandler handler;
    const int32_t id = sendRequest(handler);
    reply(id, "hello", Address::ipv4(1, 2, 3, 4, 5));
    EXPECT_EQ(handler.outcomes, (std::vector<std::string>{"reply:hello@1.2.3.4:5"}));
    // Its timer went with it.
    clock_.advanceMs(6000);
    main_.runOnce();
    EXPECT_EQ(handler.outcomes.size(), 1u);
}

TEST_F(RequestManagerTest, ChannelRequestWaitsForItsPeerAndFailsWithTheChannel)
{
    const Address peer = Address::ipv4(10, 0, 0, 9, 20013);
    SmartPointer<RecordingChannel> channel(new RecordingChannel(networkInterface_, peer));
    OutcomeHandler handler;
    ScopedCapture capture;
    const int32_t first = sendRequest(handler, 5000000, nullptr, channel.get());
    EXPECT_EQ(capture.matching("Non-default timeout").size(), 0u);

    // A foreign address cannot answer it.
    reply(first, "forged", Address::ipv4(10, 0, 0, 66, 20013));
    EXPECT_EQ(capture.matching("Got reply to request " + std::to_string(first) + " from unexpected source").size(), 1u);
    EXPECT_TRUE(handler.outcomes.empty());
    reply(first, "real", peer);
    EXPECT_EQ(handler.outcomes, (std::vector<std::string>{"reply:real@10.0.0.9:20013"}));

    // No time-out on a channel: only the channel's end ends it.
    sendRequest(handler, 5000000, nullptr, channel.get());
    clock_.advanceMs(60000);
    main_.runOnce();
    EXPECT_EQ(handler.outcomes.size(), 1u);
    channel->destroy();
    EXPECT_EQ(handler.outcomes.back(), "exception:REASON_CHANNEL_LOST");
}

TEST_F(RequestManagerTest, MalformedRepliesAreLoggedAndChangeNothing)
{
    OutcomeHandler handler;
    sendRequest(handler);
    ScopedCapture capture;
    const Bytes three = bytesOf({1, 2, 3});
    MemoryIStream shortData(three.data(), 3);
    MessageHeader header;
    header.id = 255;
    header.length = 3;
    manager().handleMessage(Address::NONE, header, shortData);
    shortData.finish();
    EXPECT_EQ(capture.matching("received a corrupted reply message (length 3)!").size(), 1u);
    header.id = 7;
    header.length = 4;
    manager().handleMessage(Address::NONE, header, shortData);
    EXPECT_EQ(capture.matching("received the wrong kind of message!").size(), 1u);
    EXPECT_EQ(manager().numPending(), 1u);
    manager().cancelRequestsFor(&handler, REASON_CANCELLED);
    EXPECT_EQ(handler.outcomes, (std::vector<std::string>{"exception:REASON_CANCELLED"}));
}

TEST_F(RequestManagerTest, WrappedIdFailsTheOldRequestFirst)
{
    OutcomeHandler oldHandler;
    OutcomeHandler newHandler;
    manager().nextReplyId(7);
    EXPECT_EQ(sendRequest(oldHandler), 7);
    manager().nextReplyId(7);
    EXPECT_EQ(sendRequest(newHandler), 7);
    EXPECT_EQ(oldHandler.outcomes, (std::vector<std::string>{"exception:REASON_TIMER_EXPIRED"}));

    reply(7, "new", Address::NONE);
    EXPECT_EQ(newHandler.outcomes, (std::vector<std::string>{"reply:new@None"}));
    // The old request's timer was stopped with it: no second outcome.
    clock_.advanceMs(6000);
    main_.runOnce();
    EXPECT_EQ(oldHandler.outcomes.size(), 1u);
}

TEST_F(RequestManagerTest, CancelRequestsForOneHandlerInIdOrder)
{
    OutcomeHandler a;
    OutcomeHandler b;
    char one[] = "1";
    char two[] = "2";
    sendRequest(a, 5000000, one);
    sendRequest(b);
    sendRequest(a, 5000000, two);
    manager().cancelRequestsFor(&a, REASON_CANCELLED);
    EXPECT_EQ(a.outcomes, (std::vector<std::string>{"exception:REASON_CANCELLED#1", "exception:REASON_CANCELLED#2"}));
    EXPECT_TRUE(b.outcomes.empty());
    EXPECT_EQ(manager().numPending(), 1u);
    manager().cancelRequestsFor(&b, REASON_CANCELLED);
}

TEST(RequestManager, DestructionTellsPendingHandlersOfTheShutdown)
{
    ScopedFakeClock clock;
    EventDispatcher dispatcher;
    OutcomeHandler plain;
    ShutdownSafeHandler safe;
    ScopedCapture capture;
    {
        RequestManager manager(dispatcher, true);
        manager.addRequest(ReplyExpectation{&plain, nullptr, 5000000, nullptr}, nullptr);
        manager.addRequest(ReplyExpectation{&safe, nullptr, 5000000, nullptr}, nullptr);
    }
    EXPECT_EQ(capture.matching("RequestManager::~RequestManager: Num pending reply handlers = 2").size(), 1u);
    EXPECT_EQ(capture.matching("ReplyMessageHandler::handleShuttingDown: Not handled. Possible memory leak.").size(),
              1u);
    EXPECT_TRUE(plain.outcomes.empty());
    EXPECT_EQ(safe.reasons, (std::vector<int32_t>{REASON_SHUTTING_DOWN}));
}

} // namespace
} // namespace OV::Mercury
