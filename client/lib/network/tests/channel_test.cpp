#include "network/channel.h"

#include <gtest/gtest.h>

#include <vector>

#include "channel_test_support.h"
#include "network/event_dispatcher.h"
#include "network/network_interface.h"
#include "test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

const InterfaceElement kMessage("message", 1, InterfaceElement::LENGTH_FIXED, 0);
const InterfaceElement kSessionKey("sessionKey", 2, InterfaceElement::LENGTH_FIXED, 4);

class Primer : public BundlePrimer {
public:
    void primeBundle(Bundle& bundle) override
    {
        bundle.startMessage(kSessionKey);
        bundle.addBlob("KEY!", 4);
        ++primed;
    }
    int numPrimerMessages() const override { return 1; }
    int primed = 0;
};

class Listener : public ChannelListener {
public:
    void onChannelSend(Channel&) override { ++sends; }
    void onChannelGone(Channel&) override { ++gone; }
    int sends = 0;
    int gone = 0;
};

class ChannelTest : public ::testing::Test {
protected:
    ChannelTest() : channel_(new RecordingChannel(networkInterface_, Address::ipv4(10, 0, 0, 1, 20013)))
    {
        channel_->setListener(&listener_);
        channel_->setBundlePrimer(&primer_);
    }
    ~ChannelTest() override
    {
        channel_->setListener(nullptr);
        channel_->setBundlePrimer(nullptr);
        channel_->destroy();
    }

    ScopedFakeClock clock_;
    EventDispatcher main_;
    NetworkInterface networkInterface_{&main_};
    Primer primer_;
    Listener listener_;
    SmartPointer<RecordingChannel> channel_;
};

TEST_F(ChannelTest, SecondaryBundleGoesFirstAndIsNotPrimed)
{
    EXPECT_EQ(primer_.primed, 1);
    EXPECT_EQ(channel_->bundle().messageCount(), 1);
    channel_->createSecondaryBundle();
    channel_->secondaryBundle()->startMessage(kMessage);
    channel_->bundle().startMessage(kMessage);

    channel_->send();
    ASSERT_EQ(channel_->sent.size(), 2u);
    EXPECT_FALSE(channel_->sent[0].wasOwnBundle);
    EXPECT_EQ(channel_->sent[0].messages, 1);
    EXPECT_TRUE(channel_->sent[1].wasOwnBundle);
    EXPECT_EQ(channel_->sent[1].messages, 2);
    EXPECT_EQ(channel_->bundle().messageCount(), 1);
    EXPECT_EQ(channel_->secondaryBundle()->messageCount(), 0);
    EXPECT_EQ(listener_.sends, 1);

    // An empty secondary bundle is not sent.
    channel_->send();
    EXPECT_EQ(channel_->sent.size(), 3u);
    EXPECT_TRUE(channel_->sent[2].wasOwnBundle);
}

TEST_F(ChannelTest, DestroyedChannelSendsNothing)
{
    channel_->bundle().startMessage(kMessage);
    const int32_t before = channel_->refCount();
    channel_->destroy();
    channel_->destroy();
    EXPECT_EQ(listener_.gone, 1);
    EXPECT_EQ(channel_->transportsClosed, 1);
    EXPECT_EQ(channel_->refCount(), before - 1);
    EXPECT_FALSE(channel_->isConnected());

    ScopedCapture capture;
    channel_->send();
    EXPECT_EQ(capture.matching("Channel::send( 10.0.0.1:20013 ): Channel is not connected").size(), 1u);
    EXPECT_TRUE(channel_->sent.empty());
    EXPECT_EQ(channel_->bundle().messageCount(), 2);
    EXPECT_EQ(listener_.sends, 0);
}

TEST_F(ChannelTest, PacketSizeLimits)
{
    ScopedCapture capture;
    const struct {
        int type;
        int size;
        bool accepted;
    } cases[] = {
        {Channel::UDP, 548, true},         {Channel::UDP, 1472, true},  {Channel::UDP, 547, false},
        {Channel::UDP, 1473, false},       {Channel::TCP, 1460, true},  {Channel::TCP, 1461, false},
        {Channel::WEBSOCKET, 1500, false}, {Channel::DTLS, 1472, true},
    };
    for (const auto& c : cases) {
        SmartPointer<RecordingChannel> channel(new RecordingChannel(networkInterface_, Address::NONE, c.type));
        channel->packetSizeLimit(c.size);
        EXPECT_EQ(channel->packetSizeLimit(), c.accepted ? uint32_t(c.size) : Channel::kDefaultPacketSizeLimit)
            << c.type << " " << c.size;
        if (!c.accepted) {
            EXPECT_EQ(capture.matching("new packet size " + std::to_string(c.size) + " is out of bounds").size(), 1u);
        }
        channel->destroy();
    }
}

TEST_F(ChannelTest, NewPacketSizeShapesTheBundle)
{
    channel_->packetSizeLimit(600);
    auto& bundle = static_cast<UDPBundle&>(channel_->bundle());
    EXPECT_EQ(bundle.firstPacket()->capacity, 600);
    EXPECT_EQ(bundle.messageCount(), 1);
}

TEST_F(ChannelTest, InactivityKeepsTheLinkAliveAndEndsASilentOne)
{
    channel_->startInactivityDetection(10.0f);
    channel_->now = clock_.now();
    channel_->send();
    const size_t afterFirst = channel_->sent.size();

    // Checked once a second: more than 1.25 s without a send gives an empty bundle.
    clock_.advanceMs(1000);
    main_.runOnce();
    EXPECT_EQ(channel_->sent.size(), afterFirst);
    clock_.advanceMs(1000);
    main_.runOnce();
    ASSERT_EQ(channel_->sent.size(), afterFirst + 1);
    EXPECT_EQ(channel_->sent.back().messages, 0);
    EXPECT_FALSE(channel_->sent.back().wasOwnBundle);

    // Suspended: neither keep-alives nor the time-out.
    channel_->setSuspended(true);
    clock_.advanceMs(20000);
    main_.runOnce();
    EXPECT_EQ(channel_->sent.size(), afterFirst + 1);
    EXPECT_TRUE(channel_->isConnected());
    channel_->setSuspended(false);

    // Nothing received for more than 10 s: the channel is ended.
    clock_.advanceMs(1000);
    main_.runOnce();
    EXPECT_FALSE(channel_->isConnected());
    EXPECT_EQ(listener_.gone, 1);
}

TEST_F(ChannelTest, ReliableSegmentsAreRecordedPerPacketOnExternalChannels)
{
    channel_->packetSizeLimit(548);
    auto& bundle = static_cast<UDPBundle&>(channel_->bundle());
    const InterfaceElement wide("wide", 9, InterfaceElement::LENGTH_VARIABLE, 2);
    // The primer's message (5 bytes), then one message running into the next packet.
    bundle.startMessage(wide);
    const std::vector<uint8_t> body(600, 1);
    bundle.addBlob(body.data(), 600);
    bundle.startMessage(kMessage, RELIABLE_NO);
    bundle.finalise();

    const auto& segments = bundle.reliableSegments();
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[0].start, bundle.firstPacket()->data() + 2);
    EXPECT_EQ(segments[0].length, 5);
    EXPECT_EQ(segments[1].start, bundle.firstPacket()->data() + 7);
    EXPECT_EQ(segments[1].length, bundle.firstPacket()->msgEndOffset - 7);
    EXPECT_TRUE(segments[2].isBoundary());
    Packet* second = bundle.firstPacket()->next.get();
    EXPECT_EQ(segments[3].start, second->data() + 2);
    EXPECT_EQ(segments[1].length + segments[3].length, 3 + 600);
}

TEST_F(ChannelTest, StreamChannelsSendNoKeepAlives)
{
    SmartPointer<RecordingChannel> tcp(new RecordingChannel(networkInterface_, Address::NONE, Channel::TCP));
    tcp->startInactivityDetection(4.0f);
    for (int i = 0; i < 3; ++i) {
        clock_.advanceMs(1000);
        tcp->noteIncoming(clock_.now());
        main_.runOnce();
    }
    EXPECT_TRUE(tcp->sent.empty());
    EXPECT_TRUE(tcp->isConnected());
    tcp->destroy();
}

} // namespace
} // namespace OV::Mercury
