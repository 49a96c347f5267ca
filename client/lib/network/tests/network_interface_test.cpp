#include "network/network_interface.h"

#include <gtest/gtest.h>

#include "loopback_support.h"
#include "network/event_poller.h"
#include "network/once_off_sender.h"
#include "network/packet_sender.h"
#include "network/recently_dead_channels.h"
#include "network/reply_message_handler.h"
#include "raw_udp_peer.h"
#include "test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

const InterfaceElement kAsk("ask", 40, InterfaceElement::LENGTH_FIXED, 0);

class RecordingReplies : public ReplyMessageHandler {
public:
    void handleMessage(const Address&, MessageHeader&, BinaryIStream& data, void*) override { data.finish(); }
    void handleException(const NubException& exception, void*) override { exceptions.push_back(exception.reason); }
    void handleShuttingDown(const NubException& exception, void*) override { shutdowns.push_back(exception.reason); }
    std::vector<Reason> exceptions;
    std::vector<Reason> shutdowns;
};

TEST(NetworkInterfaceTest, NewInterfaceHasNoSocket)
{
    ScopedFakeClock clock;
    EventDispatcher main;
    NetworkInterface networkInterface(&main);
    EXPECT_FALSE(networkInterface.socket().good());
    EXPECT_EQ(networkInterface.address(), Address::NONE);
    EXPECT_EQ(networkInterface.verbosityLevel(), 2);
    EXPECT_TRUE(networkInterface.isExternal());
    EXPECT_NE(networkInterface.recentlyDeadChannels(), nullptr);
    EXPECT_EQ(networkInterface.interfaceTable().handler(255), &networkInterface.requestManager());
    EXPECT_FALSE(networkInterface.hasUnackedPackets());
    EXPECT_EQ(networkInterface.mainDispatcher(), &main);
}

TEST(NetworkInterfaceTest, RecreatingTheSocketLetsGoOfTheFirst)
{
    ScopedFakeClock clock;
    NetworkInterface networkInterface(nullptr);
    ASSERT_TRUE(networkInterface.recreateListeningSocket(NONE));
    EXPECT_EQ(networkInterface.address().type(), IPV4);
    EXPECT_TRUE(networkInterface.address().isSet());
    EXPECT_NE(networkInterface.address().port(), 0);
    const int first = networkInterface.socket().fileno();

    ASSERT_TRUE(networkInterface.recreateListeningSocket(NONE));
    const int second = networkInterface.socket().fileno();
    if (second != first) {
        EXPECT_FALSE(networkInterface.dispatcher().poller().deregisterForRead(first));
    }
    EXPECT_TRUE(networkInterface.dispatcher().poller().deregisterForRead(second));
}

TEST(NetworkInterfaceTest, OnceOffPacketCountsAsUnacknowledged)
{
    ScopedFakeClock clock;
    RawUdpPeer peer;
    LoopbackInterface ours;
    UDPBundle bundle;
    bundle.startMessage(kAsk);
    ours.networkInterface.packetSender().send(peer.address(), bundle, nullptr);
    EXPECT_TRUE(ours.networkInterface.hasUnackedPackets());
}

TEST(NetworkInterfaceTest, FailedSendCancelsTheBundlesRequests)
{
    ScopedFakeClock clock;
    ScopedCapture log;
    LoopbackInterface ours;
    RecordingReplies replies;
    OwnedChannel channel(ours.networkInterface, Address::ipv4(127, 0, 0, 1, 9));
    channel->setRemoteFailed();
    channel->bundle().startRequest(kAsk, &replies);
    channel->send();
    EXPECT_EQ(replies.exceptions, std::vector<Reason>({REASON_CHANNEL_LOST}));
    EXPECT_EQ(ours.networkInterface.requestManager().numPending(), 0u);
    EXPECT_EQ(log.matching("Remote process failure. Cancelling requests.").size(), 1u);
}

class GoneListener : public ChannelListener {
public:
    void onChannelGone(Channel&) override { ++gone; }
    int gone = 0;
};

TEST(NetworkInterfaceTest, DeletingTheInterfaceShutsDownRequestsAndFinishesCondemnedChannels)
{
    ScopedFakeClock clock;
    ScopedCapture log;
    RecordingReplies replies;
    GoneListener listener;
    RawUdpPeer peer;
    {
        LoopbackInterface ours;
        UDPChannelPtr condemned(new UDPChannel(ours.networkInterface, peer.address(), UDPChannel::EXTERNAL));
        condemned->setListener(&listener);
        condemned->bundle().startRequest(kAsk, &replies);
        condemned->send();
        // Let go while its request is in flight: the condemned set holds it.
        condemned->destroy();
        condemned.reset();

        UDPBundle off;
        off.startRequest(kAsk, &replies);
        ours.networkInterface.packetSender().send(peer.address(), off, nullptr);
    }
    EXPECT_TRUE(replies.exceptions.empty());
    EXPECT_EQ(replies.shutdowns, std::vector<Reason>({REASON_SHUTTING_DOWN, REASON_SHUTTING_DOWN}));
    EXPECT_EQ(log.matching("Num pending reply handlers = 2").size(), 1u);
    EXPECT_EQ(listener.gone, 1);
}

} // namespace
} // namespace OV::Mercury
