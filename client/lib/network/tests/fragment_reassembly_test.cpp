#include <gtest/gtest.h>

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

const InterfaceElement kText("text", 11, InterfaceElement::LENGTH_VARIABLE, 2);

// The bytes after the flags of each packet of one message split in three.
std::vector<Bytes> splitMessage(const std::string& body)
{
    Bytes whole = bytesOf({kText.id()});
    append(whole, le16(static_cast<uint16_t>(body.size())));
    append(whole, bodyOf(body));
    const size_t third = whole.size() / 3;
    return {Bytes(whole.begin(), whole.begin() + static_cast<long>(third)),
            Bytes(whole.begin() + static_cast<long>(third), whole.begin() + static_cast<long>(2 * third)),
            Bytes(whole.begin() + static_cast<long>(2 * third), whole.end())};
}

RawPacket fragment(const Bytes& messages, SeqNum seq, SeqNum first, SeqNum last, uint16_t flags = 0)
{
    RawPacket packet;
    packet.flags = flags;
    packet.messages = messages;
    packet.seq = seq;
    packet.fragment = std::make_pair(first, last);
    return packet;
}

class FragmentReassembly : public ::testing::Test {
protected:
    FragmentReassembly() { ours_.serve(kText, handler_); }

    Reason receive(const RawPacket& packet, const Address& source)
    {
        return ours_.networkInterface.packetReceiver().processFilteredPacket(
            source, receivedPacket(RawCodec::encode(packet)), &stats_);
    }
    uint64_t corrupted() { return stats_[ReceivingStats::CORRUPTED_PACKETS_RECEIVED].total(); }

    ScopedFakeClock clock_;
    ScopedCapture log_;
    LoopbackInterface ours_;
    RecordingHandler handler_;
    ReceivingStats stats_;
    const std::string body_ = std::string(1000, 'a') + std::string(1000, 'b') + std::string(1000, 'c');
    const Address stranger_ = Address::ipv4(127, 0, 0, 1, 40100);
};

TEST_F(FragmentReassembly, BodyOverThreePacketsIsDispatchedOnce)
{
    LoopbackInterface theirs;
    OwnedChannel toUs(theirs.networkInterface, ours_.address());
    OwnedChannel toThem(ours_.networkInterface, theirs.address());
    toUs->bundle().startMessage(kText);
    toUs->bundle().addBlob(body_.data(), static_cast<int32_t>(body_.size()));
    EXPECT_EQ(toUs->bundle().unitCount(), 3);
    toUs->send();
    pump({&ours_, &theirs});

    ASSERT_EQ(handler_.messages.size(), 1u);
    EXPECT_EQ(handler_.messages[0].body, bodyOf(body_));
    EXPECT_FALSE(toThem->fragments());
}

TEST_F(FragmentReassembly, PacketsOfABundleCarryItsRange)
{
    RawUdpPeer peer;
    OwnedChannel toPeer(ours_.networkInterface, peer.address());
    toPeer->bundle().startMessage(kText);
    toPeer->bundle().addBlob(body_.data(), static_cast<int32_t>(body_.size()));
    toPeer->send();
    const auto packets = peer.receivePackets();
    ASSERT_EQ(packets.size(), 3u);
    for (SeqNum i = 0; i < 3; ++i) {
        EXPECT_EQ(packets[i].seq, i);
        EXPECT_EQ(packets[i].fragment, std::make_pair(0u, 2u));
        EXPECT_LE(RawCodec::encode(packets[i]).size(), UDPChannel::kExternalPacketSizeLimit);
    }
}

TEST_F(FragmentReassembly, OffChannelFragmentsOutOfOrderAreChained)
{
    const auto parts = splitMessage(body_);
    EXPECT_EQ(receive(fragment(parts[2], 12, 10, 12), stranger_), REASON_SUCCESS);
    EXPECT_EQ(receive(fragment(parts[0], 10, 10, 12), stranger_), REASON_SUCCESS);
    EXPECT_EQ(receive(fragment(parts[0], 10, 10, 12), stranger_), REASON_SUCCESS);
    EXPECT_EQ(log_.matching("Discarding duplicate fragment #10").size(), 1u);
    EXPECT_TRUE(handler_.messages.empty());
    EXPECT_EQ(receive(fragment(parts[1], 11, 10, 12), stranger_), REASON_SUCCESS);
    ASSERT_EQ(handler_.messages.size(), 1u);
    EXPECT_EQ(handler_.messages[0].body, bodyOf(body_));
    EXPECT_EQ(ours_.networkInterface.packetReceiver().numFragmentedBundles(), 0u);
}

TEST_F(FragmentReassembly, UnreliableFragmentOfAnotherRangeIsDropped)
{
    const auto parts = splitMessage(body_);
    receive(fragment(parts[0], 10, 10, 12), stranger_);
    EXPECT_EQ(receive(fragment(parts[1], 11, 10, 13), stranger_), REASON_SUCCESS);
    EXPECT_EQ(log_.matching("Discarding unreliable fragment #11 (#10,#13)").size(), 1u);
    EXPECT_EQ(corrupted(), 0u);
}

TEST_F(FragmentReassembly, ChannelRefusesFragmentsOutOfTheirPlace)
{
    RawUdpPeer peer;
    OwnedChannel toPeer(ours_.networkInterface, peer.address());
    const auto parts = splitMessage(body_);
    constexpr uint16_t reliable = RawCodec::ON_CHANNEL | RawCodec::IS_RELIABLE;

    RawPacket plain;
    plain.flags = reliable;
    plain.seq = 0;
    EXPECT_EQ(receive(plain, peer.address()), REASON_SUCCESS);
    // #1 claims a bundle that began with #0.
    EXPECT_EQ(receive(fragment(parts[1], 1, 0, 2, reliable), peer.address()), REASON_CORRUPTED_PACKET);
    EXPECT_EQ(log_.matching("Bundle (#0,#2) is missing packets before #1").size(), 1u);

    EXPECT_EQ(receive(fragment(parts[0], 2, 2, 4, reliable), peer.address()), REASON_SUCCESS);
    EXPECT_TRUE(toPeer->fragments());
    EXPECT_EQ(receive(fragment(parts[1], 3, 2, 5, reliable), peer.address()), REASON_CORRUPTED_PACKET);
    EXPECT_EQ(log_.matching("Mangled fragment footers on packet #3, got [2,5], expecting [2,4]").size(), 1u);
    plain.seq = 4;
    EXPECT_EQ(receive(plain, peer.address()), REASON_CORRUPTED_PACKET);
    EXPECT_EQ(log_.matching("got non-fragment packet, when expecting fragment (#4)").size(), 1u);
    EXPECT_TRUE(toPeer->fragments());
    EXPECT_EQ(corrupted(), 3u);
}

TEST_F(FragmentReassembly, StaleBundleIsReplacedOrSwept)
{
    const auto parts = splitMessage(body_);
    receive(fragment(parts[0], 10, 10, 12), stranger_);
    clock_.advanceMs(10500);
    receive(fragment(parts[1], 11, 10, 12), stranger_);
    EXPECT_EQ(log_.matching("Discarding abandoned stale overlapping fragmented bundle from seq 10 to 12").size(), 1u);
    // The new bundle waits for two packets again.
    receive(fragment(parts[2], 12, 10, 12), stranger_);
    EXPECT_TRUE(handler_.messages.empty());
    EXPECT_EQ(ours_.networkInterface.packetReceiver().numFragmentedBundles(), 1u);

    clock_.advanceMs(9000);
    ours_.pump(); // the sweep at 20 s: touched 9 s ago
    EXPECT_EQ(ours_.networkInterface.packetReceiver().numFragmentedBundles(), 1u);
    clock_.advanceMs(10000);
    ours_.pump();
    EXPECT_EQ(ours_.networkInterface.packetReceiver().numFragmentedBundles(), 0u);
    EXPECT_EQ(log_.matching("Discarded stale fragmented bundle from 127.0.0.1:40100 (19.0s old, 2 packets)").size(),
              1u);
}

} // namespace
} // namespace OV::Mercury
