#include "network/encryption_filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "loopback_support.h"
#include "network/packet_receiver.h"
#include "network/packet_sender.h"
#include "network/receiving_stats.h"
#include "network/symmetric_block_cipher.h"
#include "raw_udp_peer.h"
#include "test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

const InterfaceElement kPing("ping", 30, InterfaceElement::LENGTH_FIXED, 0);

class PacketEncryption : public ::testing::Test {
protected:
    PacketEncryption() : filter_(EncryptionFilter::create(SymmetricBlockCipher::create(std::string("session key")))) {}

    // Sends a plain packet of length bytes through the filter; answers the
    // deciphered datagram the peer got.
    Bytes sendThroughFilter(int32_t length)
    {
        PacketPtr packet(new Packet);
        packet->msgEndOffset = length;
        EXPECT_EQ(filter_->send(ours_.networkInterface.packetSender(), peer_.address(), packet.get()), REASON_SUCCESS);
        auto datagram = peer_.receive();
        if (!datagram)
            return {};
        Bytes plain = datagram->bytes;
        EXPECT_EQ(filter_->decrypt(plain.data(), plain.data(), static_cast<int32_t>(plain.size()), true),
                  static_cast<int>(plain.size()));
        return plain;
    }
    // An enciphered datagram of plain bytes, with the given trailer.
    Bytes encipher(Bytes plain, uint32_t magic, uint8_t wastage)
    {
        append(plain, le32(magic));
        plain.push_back(wastage);
        Bytes out(plain.size());
        filter_->encrypt(plain.data(), out.data(), static_cast<int32_t>(plain.size()));
        return out;
    }
    Reason receive(const Bytes& datagram)
    {
        return filter_->recv(ours_.networkInterface.packetReceiver(), peer_.address(), receivedPacket(datagram),
                             &stats_);
    }
    uint64_t corrupted() { return stats_[ReceivingStats::CORRUPTED_PACKETS_RECEIVED].total(); }

    ScopedFakeClock clock_;
    ScopedCapture log_;
    RawUdpPeer peer_;
    LoopbackInterface ours_;
    SmartPointer<EncryptionFilter> filter_;
    ReceivingStats stats_;
};

TEST_F(PacketEncryption, TrailerPadsToWholeBlocks)
{
    for (const int32_t length : {3, 4, 8, 11, 12, 1000}) {
        SCOPED_TRACE(length);
        const Bytes plain = sendThroughFilter(length);
        ASSERT_EQ(plain.size() % 8, 0u);
        ASSERT_GE(plain.size(), size_t(length) + 5);
        ASSERT_LE(plain.size(), size_t(length) + 12);
        const uint8_t wastage = plain.back();
        EXPECT_EQ(wastage, length % 8 == 3 ? 1 : length % 8 == 4 ? 8 : (8 - (length + 5) % 8) % 8 + 1);
        EXPECT_EQ(Packet::loadLittleEndian<uint32_t>(plain.data() + plain.size() - 5), EncryptionFilter::kMagic);
    }
}

TEST_F(PacketEncryption, PacketWithoutRoomForTheTrailerIsNotSent)
{
    PacketPtr packet(new Packet);
    packet->msgEndOffset = Packet::MAX_SIZE - 2;
    EXPECT_EQ(filter_->send(ours_.networkInterface.packetSender(), peer_.address(), packet.get()),
              REASON_MESSAGE_TOO_LONG);
    EXPECT_FALSE(peer_.receive());
}

TEST_F(PacketEncryption, ReceivedTrailersAreChecked)
{
    RecordingHandler pings;
    ours_.serve(kPing, pings);
    const Bytes payload = bytesOf({0, 0, 30, 30, 30, 30, 30, 30, 30, 30, 30});

    // A wastage count of 0 removes four bytes: the magic's first byte stays
    // behind the payload, read here as a message of its own.
    ours_.serve(InterfaceElement("magic", EncryptionFilter::kMagic & 0xFF, InterfaceElement::LENGTH_FIXED, 0), pings);
    EXPECT_EQ(receive(encipher(payload, EncryptionFilter::kMagic, 0)), REASON_SUCCESS);
    ASSERT_EQ(pings.messages.size(), 10u);
    EXPECT_EQ(pings.messages.back().id, EncryptionFilter::kMagic & 0xFF);

    EXPECT_EQ(receive(Bytes(12, 0)), REASON_CORRUPTED_PACKET);
    EXPECT_EQ(log_.matching("Input stream size (12) is not a multiple of the block size").size(), 1u);
    EXPECT_EQ(receive(encipher(payload, 0x12345678, 4)), REASON_CORRUPTED_PACKET);
    EXPECT_EQ(log_.matching("invalid magic 0x12345678").size(), 1u);
    EXPECT_EQ(receive(encipher(bytesOf({0, 0, 30, 1, 2, 3, 4, 5, 6, 7, 8}), EncryptionFilter::kMagic, 9)),
              REASON_CORRUPTED_PACKET);
    EXPECT_EQ(log_.matching("illegal wastage count (9)").size(), 1u);
    EXPECT_EQ(corrupted(), 3u);

    // Eight bytes, all trailer: an empty packet reaches the checks.
    EXPECT_EQ(receive(encipher(bytesOf({0, 0, 0}), EncryptionFilter::kMagic, 4)), REASON_CORRUPTED_PACKET);
    EXPECT_EQ(log_.matching("received undersize packet (0 bytes)").size(), 1u);
}

TEST(EncryptedChannels, PeersWithTheSameKeyTalkAndOthersAreCorrupt)
{
    ScopedFakeClock clock;
    ScopedCapture log;
    LoopbackInterface a;
    LoopbackInterface b;
    RecordingHandler pings;
    b.serve(kPing, pings);
    OwnedChannel toB(a.networkInterface, b.address());
    OwnedChannel toA(b.networkInterface, a.address());

    const auto session = SymmetricBlockCipher::create();
    toB->setEncryption(session);
    toA->setEncryption(session);
    EXPECT_EQ(toB->bundle().lastUnitFreeBytes(),
              static_cast<int32_t>(UDPChannel::kExternalPacketSizeLimit) - 12 - 2 - Packet::FOOTER_HEADROOM);
    for (int i = 0; i < 3; ++i) {
        toB->bundle().startMessage(kPing);
        toB->send();
    }
    pump({&a, &b});
    EXPECT_EQ(pings.messages.size(), 3u);

    toA->setEncryption(SymmetricBlockCipher::create());
    ReceivingStats& stats = b.networkInterface.packetReceiver().stats();
    const uint64_t before = stats[ReceivingStats::CORRUPTED_PACKETS_RECEIVED].total();
    for (int i = 0; i < 3; ++i) {
        toB->bundle().startMessage(kPing);
        toB->send();
    }
    pump({&a, &b});
    EXPECT_EQ(pings.messages.size(), 3u);
    EXPECT_EQ(stats[ReceivingStats::CORRUPTED_PACKETS_RECEIVED].total() - before, 3u);
}

} // namespace
} // namespace OV::Mercury
