#include <gtest/gtest.h>

#include "loopback_support.h"
#include "network/channel_map.h"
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

} // namespace
} // namespace OV::Mercury
