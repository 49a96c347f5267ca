#include "network/packet.h"

#include <gtest/gtest.h>

#include <vector>

#include "network/event_dispatcher.h"
#include "network/reply_message_handler.h"
#include "network/request_manager.h"
#include "network/udp_bundle.h"
#include "test_support.h"
#include "wire_test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

// A channel's footers as the UDP channel writes them: a cumulative
// acknowledgement and the pending acknowledgements, smallest first.
class FakeChannelSteps : public PacketChannelSteps {
public:
    bool isExternal() const override { return true; }
    void reserveChannelFooters(Packet& packet) override
    {
        packet.enableFlags(Packet::FLAG_ON_CHANNEL);
        packet.reserveFooter(4, Packet::FLAG_HAS_CUMULATIVE_ACK);
        if (!acks.empty())
            packet.reserveFooter(static_cast<int32_t>(4 * acks.size() + 1), Packet::FLAG_HAS_ACKS);
    }
    void writeChannelFooters(Packet& packet) override
    {
        packet.packFooter(cumulativeAck);
        if (packet.hasFlags(Packet::FLAG_HAS_ACKS))
            packet.packAcks(acks.data(), static_cast<uint8_t>(acks.size()));
    }
    SeqNum takeNextReliableSeq() override { return nextSeq++; }
    SeqNum lastReliableSeq() const override { return seqMask(nextSeq - 1); }
    bool addResendTimer(SeqNum seq, Packet&, const ReliableSegment* begin, const ReliableSegment* end) override
    {
        recorded.push_back({seq, static_cast<size_t>(end - begin)});
        return seq < refuseFrom;
    }

    std::vector<SeqNum> acks;
    SeqNum cumulativeAck = 0x11223344;
    SeqNum nextSeq = 100;
    SeqNum refuseFrom = SEQ_NONE;
    std::vector<std::pair<SeqNum, size_t>> recorded;
};

class NoReply : public ReplyMessageHandler {
public:
    void handleMessage(const Address&, MessageHeader&, BinaryIStream& data, void*) override { data.finish(); }
    void handleException(const NubException&, void*) override {}
};

const InterfaceElement kFixed2("fixed", 7, InterfaceElement::LENGTH_FIXED, 2);
const InterfaceElement kVariable1("variable", 9, InterfaceElement::LENGTH_VARIABLE, 1);

TEST(PacketFormat, FootersLieInTableOrderWithAcksLargestFirst)
{
    ScopedFakeClock clock;
    EventDispatcher dispatcher;
    RequestManager manager(dispatcher, true);
    manager.nextReplyId(42);
    NoReply handler;

    UDPBundle bundle;
    bundle.startRequest(kFixed2, &handler);
    bundle.addBlob("\xAA\xBB", 2);
    bundle.finalise();
    bundle.registerReplyOrders(&manager, nullptr);

    FakeChannelSteps channel;
    channel.acks = {5, 9};
    SeqNum offChannel = 1;
    EXPECT_EQ(bundle.preparePackets(&channel, offChannel, clock.now()), nullptr);

    Bytes expected = le16(0x045D);
    append(expected, bytesOf({0x07, 0x2A, 0, 0, 0, 0, 0, 0xAA, 0xBB}));
    append(expected, le16(2));   // first request offset
    append(expected, le32(100)); // sequence number
    append(expected, le32(9));   // acknowledgements, largest first
    append(expected, le32(5));
    append(expected, bytesOf({2})); // their count
    append(expected, le32(0x11223344));
    EXPECT_EQ(hex(datagram(*bundle.firstPacket())), hex(expected));
    EXPECT_EQ(offChannel, 1u);
    EXPECT_EQ(bundle.firstPacket()->preparedTime, clock.now());
    manager.cancelRequestsFor(&handler, REASON_CANCELLED);
}

TEST(PacketFormat, FragmentRangeLiesFirstThenLastBeforeTheSequenceNumber)
{
    // Capacity 60: 21 message bytes fit a packet beside the footer headroom.
    UDPBundle bundle(0, nullptr, 60 + Packet::UDP_OVERHEAD);
    bundle.startMessage(kVariable1, RELIABLE_NO);
    Bytes body;
    for (int i = 0; i < 30; ++i)
        body.push_back(static_cast<uint8_t>(0xB0 + i));
    bundle.addBlob(body.data(), 30);
    bundle.finalise();
    ASSERT_EQ(bundle.unitCount(), 2);

    SeqNum offChannel = 7;
    EXPECT_EQ(bundle.preparePackets(nullptr, offChannel, 0), nullptr);
    EXPECT_EQ(offChannel, 9u);

    Bytes first = le16(0x0060);
    append(first, bytesOf({0x09, 30}));
    append(first, Bytes(body.begin(), body.begin() + 19));
    append(first, le32(7));
    append(first, le32(8));
    append(first, le32(7));
    EXPECT_EQ(hex(datagram(*bundle.firstPacket())), hex(first));

    Bytes second = le16(0x0060);
    append(second, Bytes(body.begin() + 19, body.end()));
    append(second, le32(7));
    append(second, le32(8));
    append(second, le32(8));
    EXPECT_EQ(hex(datagram(*bundle.firstPacket()->next)), hex(second));

    // The receiver strips the same fields back.
    PacketPtr received = receivedPacket(second);
    ASSERT_TRUE(received->stripFooter(received->seq));
    ASSERT_TRUE(received->stripFragInfo());
    EXPECT_EQ(received->fragBegin, 7u);
    EXPECT_EQ(received->fragEnd, 8u);
    EXPECT_EQ(received->msgEnd(), 2 + 11);
}

TEST(PacketFormat, UnreliablePacketOnAChannelNamesTheLastReliableOne)
{
    UDPBundle bundle;
    bundle.startMessage(kFixed2, RELIABLE_NO);
    bundle.addBlob("\x01\x02", 2);
    bundle.finalise();
    FakeChannelSteps channel;
    SeqNum offChannel = 50;
    bundle.preparePackets(&channel, offChannel, 0);

    Bytes expected = le16(0x1448);
    append(expected, bytesOf({0x07, 0x01, 0x02}));
    append(expected, le32(99)); // last reliable sequence number
    append(expected, le32(50)); // the sender's running number
    append(expected, le32(0x11223344));
    EXPECT_EQ(hex(datagram(*bundle.firstPacket())), hex(expected));

    UDPBundle heartbeat;
    heartbeat.forceSendUnreliable(true);
    heartbeat.startMessage(kFixed2, RELIABLE_NO);
    heartbeat.addBlob("\x01\x02", 2);
    heartbeat.finalise();
    heartbeat.preparePackets(&channel, offChannel, 0);
    EXPECT_FALSE(heartbeat.firstPacket()->hasFlags(Packet::FLAG_HAS_LAST_RELIABLE_SEQ));
}

TEST(PacketFormat, ReliablePacketsRefusedByTheWindowAreHeldBack)
{
    UDPBundle bundle(0, nullptr, 60 + Packet::UDP_OVERHEAD);
    bundle.startMessage(kVariable1);
    const Bytes body(50, 0x33);
    bundle.addBlob(body.data(), 50);
    bundle.finalise();
    ASSERT_EQ(bundle.unitCount(), 3);
    FakeChannelSteps channel;
    channel.refuseFrom = 101;
    SeqNum offChannel = 1;
    Packet* heldBack = bundle.preparePackets(&channel, offChannel, 0);
    EXPECT_EQ(heldBack, bundle.firstPacket()->next.get());
    // Every reliable packet is recorded, held back or not.
    EXPECT_EQ(channel.recorded.size(), 3u);
}

TEST(PacketFormat, ChecksumCoversWordsWithAZeroCompletedLastWord)
{
    // The checksum field starts 7 bytes in: words 00 01 aa bb and cc dd e1 00.
    const uint32_t expectedSum = 0xBBAA0100u ^ 0x00E1DDCCu;
    Bytes bytes = bytesOf({0x00, 0x01, 0xAA, 0xBB, 0xCC, 0xDD, 0xE1});
    append(bytes, le32(expectedSum));
    PacketPtr good = receivedPacket(bytes);
    EXPECT_TRUE(good->validateChecksum());
    EXPECT_EQ(good->checksum, expectedSum);
    EXPECT_EQ(good->msgEnd(), 7);

    bytes[4] ^= 1;
    ScopedCapture capture;
    PacketPtr bad = receivedPacket(bytes);
    EXPECT_FALSE(bad->validateChecksum());
    EXPECT_EQ(capture.matching("failed checksum").size(), 1u);

    PacketPtr tooShort = receivedPacket(bytesOf({0x00, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_FALSE(tooShort->validateChecksum());
    EXPECT_EQ(capture.matching("Packet::validateChecksum: Packet too short (5 bytes) for checksum!").size(), 1u);
}

TEST(PacketFormat, UndefinedFlagsMakeAPacketBad)
{
    for (const uint16_t flags : {uint16_t(0x4000), uint16_t(0x8000), uint16_t(0xC05D)}) {
        PacketPtr packet = receivedPacket(le16(flags));
        EXPECT_FALSE(packet->hasValidFlags()) << flags;
    }
    EXPECT_TRUE(receivedPacket(le16(0x3FFF))->hasValidFlags());
}

TEST(PacketFormat, FragmentSpecificationsAreChecked)
{
    ScopedCapture capture;
    const struct {
        uint32_t begin, end, seq;
        bool valid;
        const char* message;
    } cases[] = {
        {7, 8, 8, true, nullptr},
        {7, 7, 7, false, "Illegal fragment count (1)"},
        {9, 7, 8, false, "Illegal fragment count (-1)"},
        {7, 9, 10, false, "Fragment range [#7,#9] does not include packet's sequence #10"},
    };
    for (const auto& c : cases) {
        Bytes bytes = le16(Packet::FLAG_IS_FRAGMENT);
        append(bytes, le32(c.begin));
        append(bytes, le32(c.end));
        PacketPtr packet = receivedPacket(bytes);
        packet->seq = c.seq;
        EXPECT_EQ(packet->stripFragInfo(), c.valid) << c.begin << ".." << c.end;
        if (c.message != nullptr) {
            EXPECT_EQ(capture.matching(c.message).size(), 1u) << c.message;
        }
    }
    PacketPtr shortPacket = receivedPacket(bytesOf({0x20, 0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(shortPacket->stripFragInfo());
    EXPECT_EQ(capture.matching("Not enough footers for fragment spec (have 7 bytes but need 8)").size(), 1u);
}

class CollectingVisitor : public PacketVisitor {
public:
    bool onPacket(PacketPtr packet) override
    {
        packets.push_back(Bytes(packet->data(), packet->data() + packet->msgEnd()));
        return true;
    }
    std::vector<Bytes> packets;
};

TEST(PacketFormat, PiggybacksAreWrittenAndReadBack)
{
    // An earlier reliable packet whose message is resent inside a new bundle.
    UDPBundle old;
    old.startMessage(kFixed2);
    old.addBlob("\x0A\x0B", 2);
    old.finalise();
    ReliableSegment segment{old.firstPacket()->data() + 2, 3, false};

    UDPBundle carrier;
    carrier.startMessage(kFixed2, RELIABLE_NO);
    carrier.addBlob("\x0C\x0D", 2);
    ASSERT_TRUE(carrier.addPiggyback(33, {segment}, old.firstPacket()));
    carrier.finalise();
    FakeChannelSteps channel;
    SeqNum offChannel = 1;
    carrier.preparePackets(&channel, offChannel, 0);

    Bytes piggyback = le16(0x0058);
    append(piggyback, bytesOf({0x07, 0x0A, 0x0B}));
    append(piggyback, le32(33));
    Bytes expected = le16(0x045A);
    append(expected, bytesOf({0x07, 0x0C, 0x0D}));
    append(expected, le32(100));
    append(expected, le32(0x11223344));
    append(expected, piggyback);
    append(expected, le16(static_cast<uint16_t>(~int16_t(piggyback.size()))));
    EXPECT_EQ(hex(datagram(*carrier.firstPacket())), hex(expected));

    PacketPtr received = receivedPacket(expected);
    CollectingVisitor visitor;
    ASSERT_TRUE(received->processPiggybackPackets(visitor));
    ASSERT_EQ(visitor.packets.size(), 1u);
    EXPECT_EQ(hex(visitor.packets[0]), hex(piggyback));
    EXPECT_EQ(received->footerSize, 2);
}

TEST(PacketFormat, PiggybackParsingStopsAtTheInvertedLengthAndChecksSizes)
{
    ScopedCapture capture;
    // Two piggybacks: the one nearest the end has a plain length.
    Bytes bytes = le16(Packet::FLAG_HAS_PIGGYBACKS);
    append(bytes, bytesOf({1, 2, 3}));
    append(bytes, le16(static_cast<uint16_t>(~int16_t(3))));
    append(bytes, bytesOf({4, 5}));
    append(bytes, le16(2));
    CollectingVisitor visitor;
    ASSERT_TRUE(receivedPacket(bytes)->processPiggybackPackets(visitor));
    ASSERT_EQ(visitor.packets.size(), 2u);
    EXPECT_EQ(hex(visitor.packets[0]), "04 05 ");
    EXPECT_EQ(hex(visitor.packets[1]), "01 02 03 ");

    // -1 is a last piggyback of length 0: handed over empty.
    Bytes empty = le16(Packet::FLAG_HAS_PIGGYBACKS);
    append(empty, le16(0xFFFF));
    CollectingVisitor emptyVisitor;
    ASSERT_TRUE(receivedPacket(empty)->processPiggybackPackets(emptyVisitor));
    ASSERT_EQ(emptyVisitor.packets.size(), 1u);
    EXPECT_TRUE(emptyVisitor.packets[0].empty());

    Bytes tooLong = le16(Packet::FLAG_HAS_PIGGYBACKS);
    append(tooLong, bytesOf({1}));
    append(tooLong, le16(5));
    CollectingVisitor refused;
    EXPECT_FALSE(receivedPacket(tooLong)->processPiggybackPackets(refused));
    EXPECT_EQ(capture.matching("piggyback message of length 5 (only 1 bytes remaining)").size(), 1u);

    // The most negative length is a last piggyback of 32767 bytes, not a
    // negative size.
    Bytes extreme = le16(Packet::FLAG_HAS_PIGGYBACKS);
    append(extreme, le16(0x8000));
    EXPECT_FALSE(receivedPacket(extreme)->processPiggybackPackets(refused));
}

TEST(PacketFormat, ChannelTimestampAndLiveCount)
{
    Bytes bytes = le16(Packet::FLAG_HAS_CHANNEL_TIMESTAMP);
    append(bytes, le32(0xCAFE));
    PacketPtr packet = receivedPacket(bytes);
    ASSERT_TRUE(packet->stripChannelTimestamp());
    EXPECT_EQ(packet->channelTimestamp, 0xCAFEu);
    EXPECT_FALSE(receivedPacket(bytesOf({0x00, 0x08, 1, 2}))->stripChannelTimestamp());

    const int32_t before = Packet::liveCount();
    {
        PacketPtr a(new Packet);
        PacketPtr b(new Packet);
        EXPECT_EQ(Packet::liveCount(), before + 2);
        EXPECT_GE(Packet::liveHighWaterMark(), before + 2);
    }
    EXPECT_EQ(Packet::liveCount(), before);
}

TEST(SequenceNumbers, HalfRangeOrder)
{
    EXPECT_TRUE(seqLessThan(1, 2));
    EXPECT_FALSE(seqLessThan(2, 1));
    EXPECT_FALSE(seqLessThan(5, 5));
    // Across the wrap: 0x7FFFFFFF lies before 0.
    EXPECT_TRUE(seqLessThan(SEQ_MASK, 0));
    EXPECT_FALSE(seqLessThan(0, 0x40000000));
    EXPECT_TRUE(seqLessThan(0, 0x3FFFFFFF));
    EXPECT_FALSE(seqLessThan(0, 0x40000001));
}

} // namespace
} // namespace OV::Mercury
