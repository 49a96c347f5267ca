#include "network/packet_receiver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "loopback_support.h"
#include "network/receiving_stats.h"
#include "raw_udp_peer.h"
#include "test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

const InterfaceElement kPing("ping", 30, InterfaceElement::LENGTH_FIXED, 0);

class NoSuchPortRecorder : public INoSuchPort {
public:
    void onNoSuchPort(const Address& address) override { refused.push_back(address); }
    std::vector<Address> refused;
};

class PacketReceiving : public ::testing::Test {
protected:
    PacketReceiving() { ours_.serve(kPing, pings_); }

    PacketReceiver& receiver() { return ours_.networkInterface.packetReceiver(); }
    uint64_t stat(ReceivingStats::Stat which) { return receiver().stats()[which].total(); }

    ScopedFakeClock clock_;
    LoopbackInterface ours_;
    RecordingHandler pings_;
    RawUdpPeer peer_;
};

TEST_F(PacketReceiving, NotificationWithNothingToReadIsReported)
{
    ScopedCapture log;
    receiver().handleInputNotification(ours_.networkInterface.socket().fileno());
    EXPECT_EQ(log.matching("PacketReceiver::checkSocketErrors: got errno 10035").size(), 1u);
    EXPECT_EQ(log.matching("Error 'REASON_GENERAL_NETWORK' on '0.0.0.0:0'").size(), 1u);
}

TEST_F(PacketReceiving, EveryWaitingDatagramIsReadAndCounted)
{
    const Bytes ping = bytesOf({0, 0, 30});
    for (int i = 0; i < 5; ++i)
        peer_.send(ours_.address(), ping);
    ScopedCapture log;
    ours_.pump();
    EXPECT_EQ(pings_.messages.size(), 5u);
    EXPECT_EQ(pings_.messages[0].source, peer_.address());
    EXPECT_EQ(stat(ReceivingStats::PACKETS_RECEIVED), 5u);
    EXPECT_EQ(stat(ReceivingStats::BYTES_RECEIVED), 5u * (3 + 28));
    EXPECT_EQ(stat(ReceivingStats::OVERHEAD_BYTES_RECEIVED), 5u * (3 + 28));
    EXPECT_EQ(stat(ReceivingStats::MESSAGES_RECEIVED), 5u);
    // The loop ended on would-block, silently.
    EXPECT_TRUE(log.records().empty());
}

TEST_F(PacketReceiving, EmptyDatagramEndsTheReadQuietly)
{
    ScopedCapture log;
    peer_.send(ours_.address(), Bytes{});
    peer_.send(ours_.address(), bytesOf({0, 0, 30}));
    ours_.pump();
    EXPECT_TRUE(pings_.messages.empty());
    ours_.pump();
    EXPECT_EQ(pings_.messages.size(), 1u);
    EXPECT_TRUE(log.records().empty());
}

TEST_F(PacketReceiving, RefusalIsToldToTheHandlerAndLeavesTheChannel)
{
    std::optional<RawUdpPeer> gone(std::in_place);
    const Address closed = gone->address();
    gone.reset();
    OwnedChannel channel(ours_.networkInterface, closed);
    NoSuchPortRecorder noSuchPort;
    receiver().setNoSuchPortHandler(&noSuchPort);
    ScopedCapture log;

    channel->bundle().startMessage(kPing);
    channel->send();
    pump({&ours_});
    ASSERT_EQ(noSuchPort.refused.size(), 1u);
    EXPECT_EQ(noSuchPort.refused[0], closed);
    EXPECT_EQ(log.matching("Error 'REASON_NO_SUCH_PORT' on '" + std::string(closed.c_str()) + "'").size(), 1u);
    EXPECT_FALSE(channel->hasRemoteFailed());

    // The error is taken: nothing further comes of it.
    pump({&ours_});
    EXPECT_EQ(noSuchPort.refused.size(), 1u);
    receiver().setNoSuchPortHandler(nullptr);
}

TEST_F(PacketReceiving, PacketOnAChannelRefreshesItsLastReceivedTime)
{
    OwnedChannel channel(ours_.networkInterface, peer_.address());
    clock_.advanceMs(3000);
    RawPacket packet;
    packet.flags = RawCodec::ON_CHANNEL | RawCodec::IS_RELIABLE;
    packet.messages = bytesOf({30});
    packet.seq = 0;
    peer_.send(ours_.address(), packet);
    ours_.pump();
    EXPECT_EQ(channel->lastReceivedTime(), clock_.now());
    EXPECT_EQ(channel->numPacketsReceived(), 1u);
    EXPECT_EQ(channel->numBytesReceived(), RawCodec::encode(packet).size());
}

} // namespace
} // namespace OV::Mercury
