#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "loopback_support.h"
#include "network/packet_receiver.h"
#include "network/receiving_stats.h"
#include "raw_udp_peer.h"
#include "test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

const InterfaceElement kChat("chat", 7, InterfaceElement::LENGTH_VARIABLE, 2);

Bytes chatMessage(const std::string& text)
{
    Bytes bytes = bytesOf({kChat.id()});
    append(bytes, le16(static_cast<uint16_t>(text.size())));
    append(bytes, bodyOf(text));
    return bytes;
}

std::vector<std::string> texts(const RecordingHandler& handler)
{
    std::vector<std::string> result;
    for (const auto& message : handler.messages)
        result.emplace_back(message.body.begin(), message.body.end());
    return result;
}

class UDPChannelReceive : public ::testing::Test {
protected:
    UDPChannelReceive() : channel_(ours_.networkInterface, peer_.address()) { ours_.serve(kChat, handler_); }

    void deliver(SeqNum seq, const std::string& text)
    {
        RawPacket packet;
        packet.flags = RawCodec::ON_CHANNEL | RawCodec::IS_RELIABLE;
        packet.messages = chatMessage(text);
        packet.seq = seq;
        peer_.send(ours_.address(), packet);
        ours_.pump();
    }
    PacketPtr reliablePacket(SeqNum seq)
    {
        PacketPtr packet(new Packet);
        packet->seq = seq;
        return packet;
    }
    UDPChannel::AddToReceiveWindowResult add(SeqNum seq)
    {
        return channel_->addToReceiveWindow(reliablePacket(seq), peer_.address(), &stats_);
    }

    ScopedFakeClock clock_;
    ScopedCapture log_;
    RawUdpPeer peer_;
    LoopbackInterface ours_;
    OwnedChannel channel_;
    RecordingHandler handler_;
    ReceivingStats stats_;
};

TEST_F(UDPChannelReceive, WindowPutsArrivalsBackInOrder)
{
    EXPECT_EQ(add(0), UDPChannel::PROCESS_NOW);
    EXPECT_EQ(add(2), UDPChannel::BUFFERED);
    EXPECT_EQ(add(3), UDPChannel::BUFFERED);
    EXPECT_EQ(channel_->numBufferedReceives(), 2);

    PacketPtr one = reliablePacket(1);
    EXPECT_EQ(channel_->addToReceiveWindow(one, peer_.address(), &stats_), UDPChannel::PROCESS_NOW);
    ASSERT_TRUE(one->next);
    EXPECT_EQ(one->next->seq, 2u);
    ASSERT_TRUE(one->next->next);
    EXPECT_EQ(one->next->next->seq, 3u);
    EXPECT_EQ(channel_->inSeqAt(), 4u);
    EXPECT_EQ(channel_->numBufferedReceives(), 0);
    EXPECT_EQ(channel_->unsentAcks(), std::set<SeqNum>({0, 1, 2, 3}));
}

TEST_F(UDPChannelReceive, DuplicatesAreCountedAndStillAcknowledged)
{
    add(0);
    EXPECT_EQ(add(2), UDPChannel::BUFFERED);
    EXPECT_EQ(add(2), UDPChannel::BUFFERED);
    EXPECT_EQ(add(0), UDPChannel::ALREADY_SEEN);
    EXPECT_EQ(stats_[ReceivingStats::DUPLICATE_PACKETS_RECEIVED].total(), 2u);
    EXPECT_EQ(log_.matching("Discarding already-buffered packet #2").size(), 1u);
    EXPECT_EQ(channel_->unsentAcks(), std::set<SeqNum>({0, 2}));
}

TEST_F(UDPChannelReceive, WindowDoublesWithinItsReachAndRefusesBeyond)
{
    EXPECT_EQ(add(513), UDPChannel::WAY_OUT_OF_WINDOW);
    EXPECT_EQ(log_.matching("Sequence number #513 is way out of window #0!").size(), 1u);
    // Not acknowledged: the peer must send it again.
    EXPECT_TRUE(channel_->unsentAcks().empty());

    EXPECT_EQ(add(300), UDPChannel::BUFFERED);
    EXPECT_EQ(channel_->receiveWindowCapacity(), 512u);
    EXPECT_EQ(add(600), UDPChannel::BUFFERED);
    EXPECT_EQ(channel_->receiveWindowCapacity(), 1024u);
    // Within twice the window, but beyond the limit plus the window size.
    EXPECT_EQ(add(1281), UDPChannel::WAY_OUT_OF_WINDOW);
    EXPECT_EQ(add(1280), UDPChannel::BUFFERED);
    EXPECT_EQ(channel_->receiveWindowCapacity(), 2048u);
}

TEST_F(UDPChannelReceive, ForeignOrOutOfRangePacketsAreCorrupt)
{
    PacketPtr packet = reliablePacket(0);
    EXPECT_EQ(channel_->addToReceiveWindow(packet, Address::ipv4(127, 0, 0, 1, 1), &stats_), UDPChannel::CORRUPT);
    EXPECT_EQ(log_.matching("from wrong source address: 127.0.0.1:1").size(), 1u);
    EXPECT_EQ(add(0x80000000), UDPChannel::CORRUPT);
    EXPECT_EQ(channel_->inSeqAt(), 0u);
    EXPECT_TRUE(channel_->unsentAcks().empty());
}

TEST_F(UDPChannelReceive, UnsentAcknowledgementsStayBoundedWhateverThePeerSends)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<SeqNum> anySeq(0, SEQ_MASK);
    std::uniform_int_distribution<SeqNum> near(0, 1400);
    for (int i = 0; i < 20000; ++i) {
        const SeqNum seq = (i % 2 == 0) ? anySeq(random) : seqMask(channel_->inSeqAt() + near(random));
        add(seq);
        ASSERT_LE(channel_->unsentAcks().size(), 1024u + 256u + 1u);
    }
    EXPECT_LE(channel_->receiveWindowCapacity(), 2048u);
}

TEST_F(UDPChannelReceive, ArrivalsOverTheWireAreHandedOverInOrderAndAcknowledgedAtOnce)
{
    channel_->sendsRegularly(false);
    for (SeqNum seq : {0u, 2u, 3u, 1u})
        deliver(seq, std::to_string(seq));
    EXPECT_EQ(texts(handler_), std::vector<std::string>({"0", "1", "2", "3"}));

    const auto acks = peer_.receivePackets();
    ASSERT_EQ(acks.size(), 4u);
    EXPECT_EQ(acks[0].cumulativeAck, 1u);
    EXPECT_TRUE(acks[0].acks.empty());
    EXPECT_EQ(acks[1].cumulativeAck, 1u);
    EXPECT_EQ(acks[1].acks, std::vector<SeqNum>({2}));
    EXPECT_EQ(acks[2].acks, std::vector<SeqNum>({3}));
    EXPECT_EQ(acks[3].cumulativeAck, 4u);
    EXPECT_TRUE(acks[3].acks.empty());
}

TEST_F(UDPChannelReceive, AcknowledgementsFillWhatRoomThereIsUpTo255)
{
    for (SeqNum seq = 1; seq <= 400; ++seq)
        add(seq);
    // A message leaving room for exactly 100 acknowledgements.
    channel_->bundle().startMessage(kChat, RELIABLE_NO);
    const std::string body(825, 'x');
    channel_->bundle().addBlob(body.data(), static_cast<int32_t>(body.size()));
    channel_->send();
    channel_->send();
    channel_->send();

    const auto packets = peer_.receivePackets();
    ASSERT_EQ(packets.size(), 3u);
    ASSERT_EQ(packets[0].acks.size(), 100u);
    EXPECT_EQ(packets[0].acks.front(), 1u);
    EXPECT_EQ(packets[0].acks.back(), 100u);
    ASSERT_EQ(packets[1].acks.size(), 255u);
    EXPECT_EQ(packets[1].acks.front(), 101u);
    EXPECT_EQ(packets[2].acks.size(), 45u);
    EXPECT_TRUE(channel_->unsentAcks().empty());
}

TEST_F(UDPChannelReceive, PacketsOfOneBundleShareOutTheAcknowledgements)
{
    for (SeqNum seq = 1; seq <= 200; ++seq)
        add(seq);
    // The second body does not fit after the first: with their fragment
    // footers, the first packet keeps room for 179 acknowledgements and the
    // second for 55.
    const InterfaceElement half("half", 20, InterfaceElement::LENGTH_FIXED, 500);
    const InterfaceElement whole("whole", 21, InterfaceElement::LENGTH_FIXED, 1000);
    channel_->bundle().startMessage(half);
    channel_->bundle().reserve(500);
    channel_->bundle().startMessage(whole);
    channel_->bundle().reserve(1000);
    channel_->send();

    const auto packets = peer_.receivePackets();
    ASSERT_EQ(packets.size(), 2u);
    ASSERT_EQ(packets[0].acks.size(), 179u);
    EXPECT_EQ(packets[0].acks.back(), 179u);
    ASSERT_EQ(packets[1].acks.size(), 21u);
    EXPECT_EQ(packets[1].acks.front(), 180u);
    EXPECT_EQ(packets[1].acks.back(), 200u);
}

TEST_F(UDPChannelReceive, UnreliableSequenceNumbersNeverGoBack)
{
    EXPECT_TRUE(channel_->validateUnreliableSeqNum(5));
    EXPECT_TRUE(channel_->validateUnreliableSeqNum(7));
    EXPECT_FALSE(channel_->validateUnreliableSeqNum(6));
    EXPECT_TRUE(channel_->validateUnreliableSeqNum(7));
    EXPECT_FALSE(channel_->validateUnreliableSeqNum(0x80000001));
}

TEST_F(UDPChannelReceive, CondemningTwiceChangesNothing)
{
    EXPECT_EQ(std::string(channel_->c_str()), "udp:" + std::string(peer_.address().c_str()));
    // Something in flight keeps the condemned channel alive.
    channel_->bundle().startMessage(kChat);
    channel_->send();
    channel_->destroy();
    EXPECT_TRUE(channel_->isCondemned());
    EXPECT_FALSE(channel_->isDestroyed());
    EXPECT_EQ(std::string(channel_->c_str()).back(), '!');
    channel_->condemn();
    EXPECT_EQ(log_.matching("Already condemned.").size(), 1u);
}

} // namespace
} // namespace OV::Mercury
