#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "loopback_support.h"
#include "network/once_off_sender.h"
#include "network/packet_receiver.h"
#include "network/packet_sender.h"
#include "network/receiving_stats.h"
#include "raw_udp_peer.h"
#include "test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

// A message of one byte: the id of an element with an empty body.
const InterfaceElement kPing("ping", 30, InterfaceElement::LENGTH_FIXED, 0);
const Address kPeer = Address::ipv4(127, 0, 0, 1, 40001);
const Address kStranger = Address::ipv4(127, 0, 0, 1, 40002);

struct CheckCase {
    const char* name;
    Bytes datagram;
    Address source;
    Reason reason;
    uint64_t corrupted;
    const char* logged;
};

Bytes packetOf(uint16_t flags, std::initializer_list<Bytes> parts)
{
    Bytes bytes = le16(flags);
    for (const Bytes& part : parts)
        append(bytes, part);
    return bytes;
}

const Bytes kPingByte = bytesOf({30});

std::vector<CheckCase> checkCases()
{
    return {
        {"undersize", bytesOf({0, 0}), kPeer, REASON_CORRUPTED_PACKET, 1, "received undersize packet (2 bytes)"},
        {"bad flags", packetOf(0x4000, {kPingByte}), kPeer, REASON_CORRUPTED_PACKET, 1,
         "received packet with bad flags 4000"},
        {"create channel", packetOf(0x0200, {kPingByte}), kPeer, REASON_CORRUPTED_PACKET, 1,
         "Got FLAG_CREATE_CHANNEL on external interface"},
        {"checksum", packetOf(0x0100, {kPingByte, le32(0x12345678)}), kPeer, REASON_CORRUPTED_PACKET, 1,
         "Invalid checksum"},
        // An empty last piggyback is refused as undersize, then its carrier.
        {"piggyback", packetOf(0x0002, {kPingByte, le16(0xFFFF)}), kPeer, REASON_CORRUPTED_PACKET, 2,
         "Corrupted piggyback packets"},
        {"timestamp short", packetOf(0x0808, {kPingByte}), kPeer, REASON_CORRUPTED_PACKET, 1,
         "Failed to read channel timestamp"},
        {"indexed short", packetOf(0x0088, {kPingByte, le16(0)}), kPeer, REASON_CORRUPTED_PACKET, 1,
         "Not enough data for indexed channel footer"},
        {"indexed", packetOf(0x0088, {kPingByte, le32(1), le32(2)}), kPeer, REASON_CORRUPTED_PACKET, 1,
         "Got indexed channel packet with no finder registered"},
        {"no channel", packetOf(0x0008, {kPingByte}), kStranger, REASON_GENERAL_NETWORK, 0,
         "Dropping packet due to absence of local channel"},
        {"other timestamp", packetOf(0x0808, {kPingByte, le32(5)}), kPeer, REASON_GENERAL_NETWORK, 0,
         "Dropping packet due to different channel timestamp.(packet) 5 != 0 (channel)"},
        {"cumulative off channel", packetOf(0x0400, {kPingByte, le32(0)}), kPeer, REASON_CORRUPTED_PACKET, 1,
         "Cumulative ack was not on a channel."},
        {"cumulative short", packetOf(0x0408, {kPingByte, le16(0)}), kPeer, REASON_CORRUPTED_PACKET, 1,
         "Not enough data for cumulative."},
        {"ack count missing", packetOf(0x040C, {le32(0)}), kPeer, REASON_CORRUPTED_PACKET, 1,
         "Not enough data for ack count footer (0 bytes left)"},
        {"no acks", packetOf(0x000C, {kPingByte, bytesOf({0})}), kPeer, REASON_CORRUPTED_PACKET, 1,
         "Packet with FLAG_HAS_ACKS had 0 acks"},
        {"acks short", packetOf(0x000C, {le32(1), le32(2), bytesOf({3})}), kPeer, REASON_CORRUPTED_PACKET, 1,
         "Not enough footers for 3 acks (have 8 bytes but need 12)"},
        {"ack out of range", packetOf(0x000C, {le32(0x80000001), bytesOf({1})}), kPeer, REASON_CORRUPTED_PACKET, 1,
         "handleAck() failed for #2147483649"},
        {"once-off ack", packetOf(0x0004, {le32(9), bytesOf({1})}), kPeer, REASON_SUCCESS, 0,
         "Called for #9 that we no longer have (usually ok)"},
        {"sequence short", packetOf(0x0048, {kPingByte, le16(0)}), kPeer, REASON_CORRUPTED_PACKET, 1,
         "Not enough data for sequence number footer (3 bytes left)"},
        {"reliable without number", packetOf(0x0018, {kPingByte}), kPeer, REASON_CORRUPTED_PACKET, 1,
         "illegal request for reliability without related sequence number"},
        {"once-off reliable", packetOf(0x0050, {kPingByte, le32(4)}), kPeer, REASON_SUCCESS, 0,
         "Dropping deprecated once-off-reliable packet"},
        {"reliable out of range", packetOf(0x0058, {kPingByte, le32(0x80000001)}), kPeer, REASON_CORRUPTED_PACKET, 1,
         "Got out-of-range incoming seq #2147483649"},
        {"last reliable off channel", packetOf(0x1040, {kPingByte, le32(0x7FFFFFFF), le32(1)}), kPeer,
         REASON_CORRUPTED_PACKET, 1, "Off-channel packet has last reliable sequence number"},
        {"last reliable short", packetOf(0x1008, {kPingByte, le16(0)}), kPeer, REASON_CORRUPTED_PACKET, 1,
         "Not enough data for last reliable sequence number footer (3 bytes left)"},
        {"unreliable overtaking", packetOf(0x1048, {kPingByte, le32(5), le32(1)}), kPeer, REASON_GENERAL_NETWORK, 0,
         "Dropping out-of-order unreliable packet seq=0x00000001"},
        {"unreliable without number", packetOf(0x0008, {kPingByte}), kPeer, REASON_CORRUPTED_PACKET, 1,
         "validateUnreliableSeqNum: Invalid sequence number"},
        {"request offset short", packetOf(0x0001, {kPingByte}), kPeer, REASON_CORRUPTED_PACKET, 1,
         "Not enough data for first request offset (1 bytes left)"},
        {"request offset beyond", packetOf(0x0001, {kPingByte, le16(4)}), kPeer, REASON_CORRUPTED_PACKET, 1,
         "First request offset out of bounds (got offset of 4 bytes, 3 bytes left)"},
        {"fragment footers", packetOf(0x0020, {kPingByte, le32(3), le32(3)}), kPeer, REASON_CORRUPTED_PACKET, 1,
         "Invalid fragment footers"},
        {"plain", packetOf(0x0000, {kPingByte}), kPeer, REASON_SUCCESS, 0, nullptr},
        {"unreliable on channel", packetOf(0x1048, {kPingByte, le32(0x7FFFFFFF), le32(1)}), kPeer, REASON_SUCCESS, 0,
         nullptr},
    };
}

TEST(IncomingPacketChecks, EachRefusalWithItsReasonAndItsEffectOnTheCorruptCount)
{
    ScopedFakeClock clock;
    for (const CheckCase& check : checkCases()) {
        SCOPED_TRACE(check.name);
        LoopbackInterface ours;
        RecordingHandler handler;
        ours.serve(kPing, handler);
        OwnedChannel channel(ours.networkInterface, kPeer);
        ScopedCapture log;
        ReceivingStats stats;

        const Reason reason = ours.networkInterface.packetReceiver().processFilteredPacket(
            check.source, receivedPacket(check.datagram), &stats);
        EXPECT_EQ(reason, check.reason);
        EXPECT_EQ(stats[ReceivingStats::CORRUPTED_PACKETS_RECEIVED].total(), check.corrupted);
        if (check.logged != nullptr) {
            EXPECT_EQ(log.matching(check.logged).size(), 1u);
        }
        EXPECT_EQ(handler.messages.size(), check.reason == REASON_SUCCESS && check.logged == nullptr ? 1u : 0u);
    }
}

class IncomingPackets : public ::testing::Test {
protected:
    IncomingPackets() : channel_(ours_.networkInterface, kPeer) { ours_.serve(kPing, handler_); }

    Reason receive(const Bytes& datagram, const Address& source = kPeer)
    {
        return ours_.networkInterface.packetReceiver().processFilteredPacket(source, receivedPacket(datagram), &stats_);
    }
    uint64_t corrupted() { return stats_[ReceivingStats::CORRUPTED_PACKETS_RECEIVED].total(); }

    ScopedFakeClock clock_;
    ScopedCapture log_;
    LoopbackInterface ours_;
    OwnedChannel channel_;
    RecordingHandler handler_;
    ReceivingStats stats_;
};

TEST_F(IncomingPackets, PlainPacketOffChannelIsCountedAndDispatched)
{
    EXPECT_EQ(receive(packetOf(0x0000, {kPingByte})), REASON_SUCCESS);
    EXPECT_EQ(stats_[ReceivingStats::PACKETS_RECEIVED_OFF_CHANNEL].total(), 1u);
    EXPECT_EQ(handler_.messages.size(), 1u);
}

TEST_F(IncomingPackets, UnreliableSequenceMayRepeatButNotGoBack)
{
    const auto unreliable = [](SeqNum seq) { return packetOf(0x1048, {kPingByte, le32(0x7FFFFFFF), le32(seq)}); };
    EXPECT_EQ(receive(unreliable(8)), REASON_SUCCESS);
    EXPECT_EQ(receive(unreliable(8)), REASON_SUCCESS);
    EXPECT_EQ(receive(unreliable(7)), REASON_CORRUPTED_PACKET);
    EXPECT_EQ(corrupted(), 1u);
    EXPECT_EQ(handler_.messages.size(), 2u);
}

TEST_F(IncomingPackets, RequestOffsetMayEndAtTheMessageEnd)
{
    EXPECT_EQ(receive(packetOf(0x0001, {kPingByte, le16(3)})), REASON_SUCCESS);
    EXPECT_EQ(corrupted(), 0u);
}

TEST_F(IncomingPackets, FailedRemoteDropsItsPacketsWithoutCountingThem)
{
    channel_->setRemoteFailed();
    EXPECT_EQ(receive(packetOf(0x1048, {kPingByte, le32(0x7FFFFFFF), le32(1)})), REASON_GENERAL_NETWORK);
    EXPECT_EQ(log_.matching("Dropping packet due to remote process failure").size(), 1u);
    EXPECT_EQ(corrupted(), 0u);
}

TEST_F(IncomingPackets, CarrierStripsItsPiggybacksFirstAndStopsAtTheCorruptOne)
{
    // The piggyback stripped first, #0, is delivered; the undersize one
    // after it ends the carrier.
    const Bytes good = packetOf(0x0058, {kPingByte, le32(0)});
    const Bytes undersize = le16(0x0058);
    RawPacket carrier;
    carrier.flags = RawCodec::ON_CHANNEL;
    carrier.messages = kPingByte;
    carrier.seq = 1;
    carrier.lastReliableSeq = 0;
    carrier.piggybacks = {good, undersize};
    EXPECT_EQ(receive(RawCodec::encode(carrier)), REASON_CORRUPTED_PACKET);
    EXPECT_EQ(handler_.messages.size(), 1u);
    EXPECT_EQ(channel_->inSeqAt(), 1u);
    EXPECT_EQ(corrupted(), 2u);
    EXPECT_EQ(log_.matching("Corrupted piggyback packets").size(), 1u);
}

TEST_F(IncomingPackets, AlreadySeenPacketIsAcknowledgedAtOnceOnlyWhenTheChannelSendsIrregularly)
{
    RawUdpPeer peer;
    OwnedChannel toPeer(ours_.networkInterface, peer.address());
    const Bytes first = packetOf(0x0058, {kPingByte, le32(0)});
    EXPECT_EQ(receive(first, peer.address()), REASON_SUCCESS);
    EXPECT_EQ(receive(first, peer.address()), REASON_SUCCESS);
    EXPECT_TRUE(peer.receivePackets().empty());

    toPeer->sendsRegularly(false);
    EXPECT_EQ(receive(first, peer.address()), REASON_SUCCESS);
    const auto acks = peer.receivePackets();
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].cumulativeAck, 1u);
}

TEST_F(IncomingPackets, AcknowledgementWithoutAChannelEndsAOnceOffResend)
{
    RawUdpPeer peer;
    UDPBundle bundle;
    bundle.startMessage(kPing);
    ours_.networkInterface.packetSender().send(peer.address(), bundle, nullptr);
    ASSERT_EQ(ours_.networkInterface.onceOffSender().numPending(), 1u);
    const auto sent = peer.receivePackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].flags, RawCodec::IS_RELIABLE | RawCodec::HAS_SEQUENCE_NUMBER);

    RawPacket ack;
    ack.acks = {*sent[0].seq};
    EXPECT_EQ(receive(RawCodec::encode(ack), peer.address()), REASON_SUCCESS);
    EXPECT_EQ(ours_.networkInterface.onceOffSender().numPending(), 0u);
}

} // namespace
} // namespace OV::Mercury
