#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loopback_support.h"
#include "network/condemned_channels.h"
#include "network/delayed_channels.h"
#include "network/irregular_channels.h"
#include "network/keep_alive_channels.h"
#include "network/packet_receiver.h"
#include "network/recently_dead_channels.h"
#include "raw_udp_peer.h"
#include "test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

const InterfaceElement kPing("ping", 30, InterfaceElement::LENGTH_FIXED, 0);

class ChannelSets : public ::testing::Test {
protected:
    ChannelSets() : channel_(ours_.networkInterface, peer_.address()) {}

    // Advances the clock in steps, running the interface after each;
    // answers how many packets the peer got.
    size_t runFor(int64_t ms, int64_t stepMs = 500)
    {
        size_t packets = 0;
        for (int64_t elapsed = 0; elapsed < ms; elapsed += stepMs) {
            clock_.advanceMs(stepMs);
            ours_.pump();
            packets += peer_.receivePackets().size();
        }
        return packets;
    }
    void acknowledgeAll()
    {
        RawPacket ack;
        ack.flags = RawCodec::ON_CHANNEL;
        ack.seq = peerSeq_++;
        ack.cumulativeAck = channel_->outSeq();
        peer_.send(ours_.address(), ack);
        ours_.pump();
    }

    ScopedFakeClock clock_;
    ScopedCapture log_;
    RawUdpPeer peer_;
    LoopbackInterface ours_;
    OwnedChannel channel_;
    SeqNum peerSeq_ = 1;
};

TEST_F(ChannelSets, KeepAliveAfterFiveSecondsOfSilenceAndFailureAfterAMinute)
{
    KeepAliveChannels& keepAlive = ours_.networkInterface.keepAliveChannels();
    keepAlive.addChannel(*channel_);
    keepAlive.addChannel(*channel_);
    EXPECT_EQ(keepAlive.size(), 1u);
    EXPECT_FLOAT_EQ(keepAlive.period(), 2.5f);

    // Runs at 2.5 s and 5 s find the channel silent for no more than 5 s.
    EXPECT_EQ(runFor(5000), 0u);
    // One keep-alive per run from 7.5 s to 60 s.
    EXPECT_EQ(runFor(55000), 22u);
    EXPECT_FALSE(channel_->hasRemoteFailed());
    EXPECT_EQ(runFor(2500), 0u);
    EXPECT_TRUE(channel_->hasRemoteFailed());
    EXPECT_FALSE(keepAlive.contains(*channel_));
    EXPECT_EQ(log_.matching("has timed out (62.500s)").size(), 1u);
}

TEST_F(ChannelSets, KeepAliveIsReliableAndEmpty)
{
    ours_.networkInterface.keepAliveChannels().addChannel(*channel_);
    for (int run = 0; run < 3; ++run) {
        clock_.advanceMs(2500);
        ours_.pump();
    }
    const auto packets = peer_.receivePackets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_TRUE(packets[0].flags & RawCodec::IS_RELIABLE);
    EXPECT_TRUE(packets[0].messages.empty());
}

TEST_F(ChannelSets, StalledTimerSuspendsTimeOutsForAMinute)
{
    ours_.networkInterface.keepAliveChannels().addChannel(*channel_);
    runFor(2500);
    clock_.advanceMs(40000); // 42.5 s: the stall is seen here
    ours_.pump();
    EXPECT_EQ(log_.matching("Not called for 40.00 seconds. Temporarily suspending timeouts.").size(), 1u);
    runFor(57500); // 100 s: silent far beyond a minute, not failed
    EXPECT_FALSE(channel_->hasRemoteFailed());
    EXPECT_TRUE(log_.matching("Timeout now restored.").empty());
    runFor(2500); // 102.5 s: a minute after the stall
    EXPECT_EQ(log_.matching("Timeout now restored.").size(), 1u);
    EXPECT_TRUE(channel_->hasRemoteFailed());
}

TEST_F(ChannelSets, CondemnedChannelGoesOnceItsPacketsAreAcknowledged)
{
    channel_->bundle().startMessage(kPing);
    channel_->send();
    channel_->destroy();
    EXPECT_EQ(ours_.networkInterface.condemnedChannels().size(), 1u);
    EXPECT_TRUE(ours_.networkInterface.hasUnackedPackets());
    acknowledgeAll();
    EXPECT_FALSE(ours_.networkInterface.hasUnackedPackets());
    runFor(60000, 5000);
    EXPECT_TRUE(channel_->isDestroyed());
    EXPECT_EQ(ours_.networkInterface.condemnedChannels().size(), 0u);
}

TEST_F(ChannelSets, CondemnedChannelWithNothingInFlightGoesAtOnce)
{
    channel_->destroy();
    EXPECT_TRUE(channel_->isDestroyed());
    EXPECT_EQ(ours_.networkInterface.condemnedChannels().size(), 0u);
}

TEST_F(ChannelSets, CondemnedChannelTimesOutWithoutNews)
{
    channel_->bundle().startMessage(kPing);
    channel_->send();
    channel_->destroy();
    runFor(60000, 5000);
    EXPECT_FALSE(channel_->isDestroyed());
    runFor(60000, 5000);
    EXPECT_TRUE(channel_->isDestroyed());
    const std::string condemned = "udp:" + std::string(peer_.address().c_str()) + "!";
    EXPECT_EQ(log_.matching("Condemned channel " + condemned + " has timed out.").size(), 1u);
}

TEST_F(ChannelSets, AddressOfAGoneChannelIsIgnoredForAMinute)
{
    LoopbackInterface other;
    {
        OwnedChannel gone(ours_.networkInterface, other.address());
    }
    RecentlyDeadChannels& recentlyDead = *ours_.networkInterface.recentlyDeadChannels();
    EXPECT_TRUE(recentlyDead.isRecentlyDead(other.address()));
    ReceivingStats stats;
    const Bytes ping = bytesOf({0x08, 0x00, 30});
    EXPECT_EQ(ours_.networkInterface.packetReceiver().processPacket(other.address(), receivedPacket(ping), &stats),
              REASON_SUCCESS);
    EXPECT_EQ(log_.matching("Ignoring incoming packet on recently dead channel").size(), 1u);

    clock_.advanceMs(30000);
    recentlyDead.add(other.address());
    clock_.advanceMs(45000);
    ours_.pump();
    EXPECT_TRUE(recentlyDead.isRecentlyDead(other.address()));
    clock_.advanceMs(15000);
    ours_.pump();
    EXPECT_FALSE(recentlyDead.isRecentlyDead(other.address()));
}

TEST_F(ChannelSets, IrregularChannelThatSendsRegularlyAgainLeaves)
{
    channel_->sendsRegularly(false);
    channel_->bundle().startMessage(kPing);
    channel_->send();
    IrregularChannels& irregular = ours_.networkInterface.irregularChannels();
    EXPECT_TRUE(irregular.contains(*channel_));
    channel_->sendsRegularly(true);
    runFor(1000);
    EXPECT_FALSE(irregular.contains(*channel_));
}

TEST_F(ChannelSets, DelayedChannelSendsAtTheEndOfThePass)
{
    DelayedChannels& delayed = ours_.networkInterface.delayedChannels();
    channel_->bundle().startMessage(kPing);
    delayed.add(*channel_);
    EXPECT_TRUE(peer_.receivePackets().empty());
    ours_.pump();
    EXPECT_EQ(peer_.receivePackets().size(), 1u);
    EXPECT_EQ(delayed.size(), 0u);

    channel_->bundle().startMessage(kPing);
    delayed.add(*channel_);
    delayed.sendIfDelayed(*channel_);
    EXPECT_EQ(peer_.receivePackets().size(), 1u);
    EXPECT_EQ(delayed.size(), 0u);
}

} // namespace
} // namespace OV::Mercury
