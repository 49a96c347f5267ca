#include <gtest/gtest.h>

#include "faulty_filter.h"
#include "loopback_support.h"
#include "network/channel_map.h"
#include "network/reply_message_handler.h"
#include "network/sending_stats.h"
#include "test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

const InterfaceElement kChat("chat", 7, InterfaceElement::LENGTH_VARIABLE, 2);

class ReliableTransport : public ::testing::Test {
protected:
    ReliableTransport()
    {
        a_.serve(kChat, aHandler_);
        b_.serve(kChat, bHandler_);
    }

    void say(UDPChannel& channel, const std::string& text, Reliability reliability = RELIABLE_DRIVER)
    {
        channel.bundle().startMessage(kChat, reliability);
        channel.bundle().addBlob(text.data(), static_cast<int32_t>(text.size()));
        channel.send();
    }

    ScopedFakeClock clock_;
    LoopbackInterface a_;
    LoopbackInterface b_;
    RecordingHandler aHandler_;
    RecordingHandler bHandler_;
};

TEST_F(ReliableTransport, ReliableMessageIsDeliveredAndAcknowledged)
{
    OwnedChannel toB(a_.networkInterface, b_.address());
    OwnedChannel toA(b_.networkInterface, a_.address());
    toA->sendsRegularly(false);

    say(*toB, "hello");
    EXPECT_EQ(toB->oldestUnacked(), 0u);
    ASSERT_TRUE(pumpUntil({&a_, &b_}, [&] { return toB->oldestUnacked() == SEQ_NONE; }));
    ASSERT_EQ(bHandler_.messages.size(), 1u);
    EXPECT_EQ(bHandler_.messages[0].body, bodyOf("hello"));
    EXPECT_EQ(bHandler_.messages[0].channel, toA.get());
    EXPECT_EQ(toA->inSeqAt(), 1u);
}

std::vector<std::string> texts(const RecordingHandler& handler)
{
    std::vector<std::string> result;
    for (const auto& message : handler.messages)
        result.emplace_back(message.body.begin(), message.body.end());
    return result;
}

TEST_F(ReliableTransport, LostPacketIsResentAsAPiggybackAndDeliveredOnce)
{
    OwnedChannel toB(a_.networkInterface, b_.address());
    // B loses the third packet it receives: message "2".
    OwnedChannel toA(b_.networkInterface, a_.address(), UDPChannel::EXTERNAL, new DropNthFilter(3));
    toA->sendsRegularly(false);

    for (int i = 0; i < 4; ++i) {
        say(*toB, std::to_string(i));
        pump({&a_, &b_}, 2);
    }
    EXPECT_EQ(texts(bHandler_), std::vector<std::string>({"0", "1"}));
    EXPECT_EQ(toA->numBufferedReceives(), 1);

    // B has acknowledged #3: the next bundle carries #2 along.
    say(*toB, "4");
    pump({&a_, &b_});
    EXPECT_EQ(texts(bHandler_), std::vector<std::string>({"0", "1", "2", "3", "4"}));
    EXPECT_EQ(a_.networkInterface.sendingStats()[SendingStats::PIGGYBACKS_SENT].total(), 1u);
    EXPECT_EQ(toB->oldestUnacked(), SEQ_NONE);
}

class Answering : public InputMessageHandler {
public:
    void handleMessage(const Address&, MessageHeader& header, BinaryIStream& data) override
    {
        data.finish();
        header.channel->bundle().startReply(header.replyId);
        header.channel->bundle().addBlob("pong", 4);
        header.channel->send();
    }
};

class Replies : public ReplyMessageHandler {
public:
    void handleMessage(const Address&, MessageHeader& header, BinaryIStream& data, void* arg) override
    {
        const auto* bytes = static_cast<const char*>(data.retrieve(header.length));
        answers.emplace_back(bytes, static_cast<size_t>(header.length));
        args.push_back(arg);
    }
    void handleException(const NubException& exception, void*) override { failures.push_back(exception.reason); }
    std::vector<std::string> answers;
    std::vector<void*> args;
    std::vector<Reason> failures;
};

TEST_F(ReliableTransport, RequestOnAChannelGetsItsReply)
{
    const InterfaceElement ask("ask", 8, InterfaceElement::LENGTH_FIXED, 0);
    Answering answering;
    b_.serve(ask, answering);
    Replies replies;
    OwnedChannel toB(a_.networkInterface, b_.address());
    OwnedChannel toA(b_.networkInterface, a_.address());
    int token = 0;
    toB->bundle().startRequest(ask, &replies, &token);
    toB->send();
    ASSERT_TRUE(pumpUntil({&a_, &b_}, [&] { return !replies.answers.empty(); }));
    EXPECT_EQ(replies.answers, std::vector<std::string>({"pong"}));
    EXPECT_EQ(replies.args, std::vector<void*>({&token}));
    EXPECT_EQ(a_.networkInterface.requestManager().numPending(), 0u);
}

} // namespace
} // namespace OV::Mercury
