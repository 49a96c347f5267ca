#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "loopback_support.h"
#include "network/irregular_channels.h"
#include "network/sending_stats.h"
#include "raw_udp_peer.h"
#include "test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

const InterfaceElement kChat("chat", 7, InterfaceElement::LENGTH_VARIABLE, 2);

// Our channel talks to a scripted peer that records what it receives and
// answers with acknowledgements written by its own encoder.
class UDPChannelSend : public ::testing::Test {
protected:
    UDPChannelSend() : channel_(ours_.networkInterface, peer_.address()) {}

    void say(const std::string& text, Reliability reliability = RELIABLE_DRIVER)
    {
        channel_->bundle().startMessage(kChat, reliability);
        channel_->bundle().addBlob(text.data(), static_cast<int32_t>(text.size()));
        channel_->send();
        drain();
    }
    // Takes what the peer has received, before its socket buffer fills.
    void drain()
    {
        for (RawPacket& packet : peer_.receivePackets())
            received_.push_back(std::move(packet));
    }
    void acknowledge(std::optional<SeqNum> cumulative, std::vector<SeqNum> acks = {})
    {
        RawPacket packet;
        packet.flags = RawCodec::ON_CHANNEL;
        packet.seq = peerSeq_++;
        packet.cumulativeAck = cumulative;
        packet.acks = std::move(acks);
        peer_.send(ours_.address(), packet);
        ours_.pump();
        drain();
    }
    std::vector<SeqNum> reliableSeqs() const
    {
        std::vector<SeqNum> seqs;
        for (const RawPacket& packet : received_)
            if (packet.flags & RawCodec::IS_RELIABLE)
                seqs.push_back(*packet.seq);
        return seqs;
    }

    ScopedFakeClock clock_;
    ScopedCapture log_;
    RawUdpPeer peer_;
    LoopbackInterface ours_;
    OwnedChannel channel_;
    std::vector<RawPacket> received_;
    SeqNum peerSeq_ = 1;
};

Bytes chatMessage(const std::string& text)
{
    Bytes bytes = bytesOf({kChat.id()});
    append(bytes, le16(static_cast<uint16_t>(text.size())));
    append(bytes, bodyOf(text));
    return bytes;
}

TEST_F(UDPChannelSend, FirstPacketsOfAFreshExternalChannel)
{
    say("hello");
    say("news", RELIABLE_NO);
    ASSERT_EQ(received_.size(), 2u);

    const RawPacket& reliable = received_[0];
    EXPECT_EQ(reliable.flags, 0x0458);
    EXPECT_EQ(reliable.messages, chatMessage("hello"));
    EXPECT_EQ(reliable.seq, 0u);
    EXPECT_EQ(reliable.cumulativeAck, 0u);
    EXPECT_TRUE(reliable.acks.empty());

    const RawPacket& unreliable = received_[1];
    EXPECT_EQ(unreliable.flags, 0x1448);
    EXPECT_EQ(unreliable.messages, chatMessage("news"));
    EXPECT_EQ(unreliable.lastReliableSeq, 0u);
    // The first number of the interface's own counter.
    EXPECT_EQ(unreliable.seq, 1u);

    RawUdpPeer other;
    OwnedChannel second(ours_.networkInterface, other.address());
    second->bundle().startMessage(kChat, RELIABLE_NO);
    second->bundle().addBlob("x", 1);
    second->send();
    const auto packets = other.receivePackets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].flags, 0x1448);
    EXPECT_EQ(packets[0].lastReliableSeq, 0x7FFFFFFFu);
}

TEST_F(UDPChannelSend, WindowHoldsTheOverflowUntilAcknowledgementsOpenIt)
{
    for (int i = 0; i < 300; ++i)
        say("m");
    // windowSize packets in flight, not one fewer.
    EXPECT_EQ(reliableSeqs().size(), 256u);
    EXPECT_EQ(channel_->outSeq(), 256u);
    EXPECT_EQ(channel_->nextSeq(), 300u);

    received_.clear();
    acknowledge(10);
    EXPECT_EQ(reliableSeqs(), std::vector<SeqNum>({256, 257, 258, 259, 260, 261, 262, 263, 264, 265}));
    EXPECT_EQ(channel_->oldestUnacked(), 10u);

    // With the window still full, a packet added more than a second after
    // the last transmission lets one overflow packet through.
    received_.clear();
    say("m");
    EXPECT_TRUE(received_.empty());
    clock_.advanceMs(1001);
    say("m");
    const std::vector<SeqNum> seqs = reliableSeqs();
    EXPECT_NE(std::find(seqs.begin(), seqs.end(), 266u), seqs.end());
    EXPECT_EQ(std::find(seqs.begin(), seqs.end(), 267u), seqs.end());
    EXPECT_EQ(channel_->outSeq(), 267u);
}

TEST_F(UDPChannelSend, OverflowWarningAboveHalfTheLimitAndRearmBelowAThird)
{
    const auto warnings = [this] { return log_.matching("Overflow packet list size").size(); };
    for (int i = 0; i < 256 + 512; ++i)
        say("m");
    EXPECT_EQ(warnings(), 0u);
    say("m");
    EXPECT_EQ(warnings(), 1u);
    say("m");
    EXPECT_EQ(warnings(), 1u);

    // Overflow 514; acknowledging 175 packets releases as many: 339.
    acknowledge(175);
    EXPECT_EQ(channel_->nextSeq() - channel_->outSeq(), 339u);
    say("m"); // 340 < 341: re-armed
    for (int i = 0; i < 172; ++i)
        say("m");
    EXPECT_EQ(warnings(), 1u);
    say("m"); // 513
    EXPECT_EQ(warnings(), 2u);
}

TEST_F(UDPChannelSend, AcknowledgementsOutsideTheFlightAreIgnoredOrRefused)
{
    for (int i = 0; i < 5; ++i)
        say("m");
    ScopedCapture log;
    EXPECT_TRUE(channel_->handleAck(7));           // at or after outSeq
    EXPECT_FALSE(channel_->handleAck(0x80000002)); // bit 31
    EXPECT_EQ(log.matching("Got out-of-range seq #2147483650").size(), 1u);
    EXPECT_TRUE(channel_->handleAck(2));
    EXPECT_TRUE(channel_->handleAck(2)); // again: nothing stored
    EXPECT_EQ(channel_->oldestUnacked(), 0u);

    EXPECT_FALSE(channel_->handleCumulativeAck(6));
    EXPECT_EQ(log.matching("Received ACK for packets not yet sent. endSeq: #6 outSeq: #5").size(), 1u);
    EXPECT_FALSE(channel_->handleCumulativeAck(0x80000000));
    EXPECT_TRUE(channel_->handleCumulativeAck(5));
    EXPECT_EQ(channel_->oldestUnacked(), SEQ_NONE);
    EXPECT_EQ(channel_->latestAck(), 4u);
}

TEST_F(UDPChannelSend, GapInTheAcknowledgementsResendsAsAPiggyback)
{
    say("zero");
    say("one");
    say("two");
    received_.clear();
    // The peer lost #1: it acknowledges #0 cumulatively and #2 alone.
    acknowledge(1, {2});
    EXPECT_EQ(channel_->latestAck(), 2u);

    say("three");
    ASSERT_EQ(received_.size(), 1u);
    const RawPacket& carrier = received_[0];
    EXPECT_EQ(carrier.flags & 0x0052, 0x0052);
    EXPECT_EQ(carrier.seq, 3u);
    EXPECT_EQ(carrier.messages, chatMessage("three"));
    ASSERT_EQ(carrier.piggybacks.size(), 1u);
    const RawPacket resent = RawCodec::decode(carrier.piggybacks[0]);
    EXPECT_EQ(resent.flags, 0x0058);
    EXPECT_EQ(resent.seq, 1u);
    EXPECT_EQ(resent.messages, chatMessage("one"));
    // The old packet is done with: its content travels in #3.
    EXPECT_EQ(channel_->oldestUnacked(), 3u);
    EXPECT_EQ(channel_->numResends(), 1);
    EXPECT_EQ(ours_.networkInterface.sendingStats()[SendingStats::PIGGYBACKS_SENT].total(), 1u);
}

TEST_F(UDPChannelSend, FragmentIsResentWholeDueToNewerAck)
{
    say(std::string(2000, 'f')); // #0 and #1
    say("after");                // #2
    received_.clear();
    acknowledge(0, {1, 2});

    say("later");
    ASSERT_EQ(received_.size(), 2u);
    EXPECT_EQ(received_[0].seq, 0u);
    EXPECT_TRUE(received_[0].fragment.has_value());
    EXPECT_EQ(received_[1].seq, 3u);
    EXPECT_EQ(log_.matching("Resent unacked packet #0 due to newer ack (Last sent #0, Latest ack #2)").size(), 1u);
}

TEST_F(UDPChannelSend, RoundTripSamplesOnlyFromPacketsSentOnce)
{
    say("a");
    clock_.advanceMs(200);
    acknowledge(1);
    // (1 s × 9 + 0.2 s) / 10
    EXPECT_EQ(channel_->roundTripTime(), ScopedFakeClock::ms(920));

    say(std::string(2000, 'f')); // #1 and #2, resent whole when resent
    say("b");                    // #3
    acknowledge(std::nullopt, {3});
    const uint64_t afterSample = (ScopedFakeClock::ms(920) * 9) / 10;
    EXPECT_EQ(channel_->roundTripTime(), afterSample);
    say("c"); // #4; resends #1 and #2 due to the newer ack
    clock_.advanceMs(500);
    acknowledge(std::nullopt, {1, 2});
    EXPECT_EQ(channel_->roundTripTime(), afterSample);
    acknowledge(std::nullopt, {4});
    EXPECT_EQ(channel_->roundTripTime(), (afterSample * 9 + ScopedFakeClock::ms(500)) / 10);
}

TEST_F(UDPChannelSend, InactivityResendWhenThePeerIsQuiet)
{
    channel_->peerSendsRegularly(false);
    say(std::string(2000, 'f')); // fragments are resent whole
    received_.clear();
    clock_.advanceMs(1500);
    say("x"); // 1.5 s is within twice the round trip
    EXPECT_EQ(reliableSeqs(), std::vector<SeqNum>({2}));
    received_.clear();
    clock_.advanceMs(1000); // 2.5 s > max(2 RTT, 1 s)
    say("y");
    const std::vector<SeqNum> seqs = reliableSeqs();
    EXPECT_EQ(seqs, std::vector<SeqNum>({0, 1, 3}));
    EXPECT_EQ(log_.matching("due to inactivity").size(), 2u);
}

TEST_F(UDPChannelSend, SuspendedChannelCountsPacketsSentAndResendsThemLater)
{
    channel_->setSuspended(true);
    say("held");
    say("dropped", RELIABLE_NO);
    EXPECT_TRUE(received_.empty());
    EXPECT_EQ(channel_->outSeq(), 1u);

    channel_->setSuspended(false);
    channel_->peerSendsRegularly(false);
    clock_.advanceMs(2100);
    say("next");
    ASSERT_EQ(reliableSeqs(), std::vector<SeqNum>({1}));
    ASSERT_EQ(received_[0].piggybacks.size(), 1u);
    const RawPacket held = RawCodec::decode(received_[0].piggybacks[0]);
    EXPECT_EQ(held.seq, 0u);
    EXPECT_EQ(held.messages, chatMessage("held"));
}

TEST_F(UDPChannelSend, IrregularChannelHasItsResendsCheckedByATimer)
{
    channel_->sendsRegularly(false);
    channel_->peerSendsRegularly(false);
    say(std::string(2000, 'f'));
    EXPECT_TRUE(ours_.networkInterface.irregularChannels().contains(*channel_));
    received_.clear();
    // Resent once more than twice the round trip has passed.
    for (int i = 0; i < 31; ++i) {
        clock_.advanceMs(100);
        ours_.pump();
    }
    drain();
    EXPECT_EQ(reliableSeqs(), std::vector<SeqNum>({0, 1}));

    acknowledge(2);
    clock_.advanceMs(1000);
    ours_.pump();
    EXPECT_FALSE(ours_.networkInterface.irregularChannels().contains(*channel_));
}

TEST(UDPChannelWindowWarning, InternalChannelReportsEachNewBacklogRecord)
{
    ScopedFakeClock clock;
    ScopedCapture log;
    RawUdpPeer peer;
    LoopbackInterface ours;
    OwnedChannel channel(ours.networkInterface, peer.address(), UDPChannel::INTERNAL);
    const InterfaceElement big("big", 9, InterfaceElement::LENGTH_VARIABLE, 4);
    const std::string body(1100 * 1400, 'b');
    channel->bundle().startMessage(big);
    channel->bundle().addBlob(body.data(), static_cast<int32_t>(body.size()));
    const int32_t packets = channel->bundle().unitCount();
    channel->send();
    EXPECT_EQ(log.matching("send window backlog is about to reach " + std::to_string(packets) + " packets").size(), 1u);

    channel->bundle().startMessage(big);
    channel->send();
    EXPECT_EQ(log.matching("send window backlog is about to reach " + std::to_string(packets + 1) +
                           " packets, exceeded previous max of " + std::to_string(packets))
                  .size(),
              1u);
}

} // namespace
} // namespace OV::Mercury
