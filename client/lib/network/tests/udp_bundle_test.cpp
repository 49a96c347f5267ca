#include "network/udp_bundle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "network/deferred_bundle.h"
#include "network/event_dispatcher.h"
#include "network/reply_message_handler.h"
#include "network/request_manager.h"
#include "network/udp_bundle_processor.h"
#include "test_support.h"
#include "wire_test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

const InterfaceElement kFixed3("fixed", 3, InterfaceElement::LENGTH_FIXED, 3);
const InterfaceElement kWidth1("width1", 5, InterfaceElement::LENGTH_VARIABLE, 1);
const InterfaceElement kWidth2("width2", 6, InterfaceElement::LENGTH_VARIABLE, 2);
const InterfaceElement kWidth4("width4", 8, InterfaceElement::LENGTH_VARIABLE, 4);

class RecordingReplyHandler : public ReplyMessageHandler {
public:
    void handleMessage(const Address&, MessageHeader&, BinaryIStream& data, void*) override { data.finish(); }
    void handleException(const NubException&, void*) override {}
};

Bytes pattern(size_t size, uint8_t seed = 0)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

// All message bytes of a chain, packet after packet.
Bytes messageBytes(const UDPBundle& bundle)
{
    Bytes bytes;
    for (const Packet* packet = bundle.firstPacket(); packet != nullptr; packet = packet->next.get())
        bytes.insert(bytes.end(), packet->data() + 2, packet->data() + packet->msgEndOffset);
    return bytes;
}

struct ReadMessage {
    uint8_t id;
    int32_t replyId;
    Bytes body;
};

// Reads every message of a chain with the given elements, as the receiver
// does, putting special forms back afterwards.
std::vector<ReadMessage> readAll(Packet* first, const std::vector<InterfaceElement>& elements, bool* failed = nullptr)
{
    std::vector<ReadMessage> messages;
    if (failed != nullptr)
        *failed = false;
    for (UDPBundleProcessor::iterator it(first); !it.atEnd(); it.advance()) {
        const InterfaceElement* element = nullptr;
        for (const InterfaceElement& candidate : elements)
            if (candidate.id() == it.id())
                element = &candidate;
        const uint8_t* data = element != nullptr && it.unpack(*element) ? it.data() : nullptr;
        if (data == nullptr) {
            if (failed != nullptr)
                *failed = true;
            break;
        }
        messages.push_back({it.header().id, it.header().replyId, Bytes(data, data + it.header().length)});
        it.finishMessage();
    }
    return messages;
}

TEST(LengthCoding, SpecialFormOfAWidthOneMessage)
{
    UDPBundle bundle;
    const Bytes body = pattern(255);
    bundle.startMessage(kWidth1);
    bundle.addBlob(body.data(), 255);
    bundle.finalise();

    Bytes expected = bytesOf({5, 0xFF});
    append(expected, le32(255));
    append(expected, Bytes(body.begin() + 4, body.end()));
    append(expected, Bytes(body.begin(), body.begin() + 4));
    EXPECT_EQ(hex(messageBytes(bundle)), hex(expected));
    EXPECT_EQ(messageBytes(bundle).size(), 1u + 1 + 4 + 255);

    const auto messages = readAll(bundle.firstPacket(), {kWidth1});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].body, body);
    // Read and put back: the packet holds the transmitted form again.
    EXPECT_EQ(hex(messageBytes(bundle)), hex(expected));
}

TEST(LengthCoding, PlainAndSpecialLimitsOfEachWidth)
{
    const struct {
        int32_t width;
        int32_t length;
        int result;
        Bytes field;
    } cases[] = {
        {1, 254, 0, bytesOf({0xFE})},
        {1, 255, -1, bytesOf({0xFF})},
        {2, 65534, 0, bytesOf({0xFE, 0xFF})},
        {2, 65535, -1, bytesOf({0xFF, 0xFF})},
        {3, 16777214, 0, bytesOf({0xFE, 0xFF, 0xFF})},
        {3, 16777215, -1, bytesOf({0xFF, 0xFF, 0xFF})},
        {4, 0x7FFFFFFF, 0, bytesOf({0xFF, 0xFF, 0xFF, 0x7F})},
        {4, 0, 0, bytesOf({0, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        const InterfaceElement element("flat", 1, InterfaceElement::LENGTH_VARIABLE, c.width);
        uint8_t header[5] = {1, 0, 0, 0, 0};
        // Without a bundle (a flat buffer) the special form cannot be made.
        EXPECT_EQ(element.compressLength(header, c.length, nullptr, false), c.result) << c.width << " " << c.length;
        EXPECT_EQ(hex(Bytes(header + 1, header + 1 + c.width)), hex(c.field)) << c.width << " " << c.length;
        EXPECT_EQ(element.expandLength(header, nullptr, false), c.result == 0 ? c.length : -1);
    }
    ScopedCapture capture;
    uint8_t header[2] = {};
    EXPECT_EQ(kWidth1.compressLength(header, -1, nullptr, false), -1);
    EXPECT_EQ(capture.matching("Possible overflow in length (-1 bytes)").size(), 1u);
    uint8_t negative[5] = {8, 0, 0, 0, 0x80};
    EXPECT_EQ(kWidth4.expandLength(negative, nullptr, false), -1);
    EXPECT_EQ(capture.matching("Overflow in calculating length of variable message!").size(), 1u);
}

TEST(LengthCoding, WidthTwoSpecialFormAcrossManyPackets)
{
    UDPBundle bundle;
    const Bytes body = pattern(65535, 3);
    bundle.startMessage(kWidth2);
    bundle.addBlob(body.data(), static_cast<int32_t>(body.size()));
    bundle.startMessage(kFixed3);
    bundle.addBlob("xyz", 3);
    bundle.finalise();
    EXPECT_GT(bundle.unitCount(), 40);
    const Bytes sent = messageBytes(bundle);

    const auto messages = readAll(bundle.firstPacket(), {kWidth2, kFixed3});
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].body, body);
    EXPECT_EQ(messages[1].body, bytesOf({'x', 'y', 'z'}));
    EXPECT_EQ(messageBytes(bundle), sent);
}

TEST(LengthCoding, SpecialFormStraddlingPacketBoundaries)
{
    // With room for 21 message bytes a packet, both the true length and the
    // displaced tail bytes are cut by packet ends for some body sizes.
    for (int32_t size = 255; size < 300; ++size) {
        UDPBundle bundle(0, nullptr, 60 + Packet::UDP_OVERHEAD);
        const Bytes body = pattern(static_cast<size_t>(size), static_cast<uint8_t>(size));
        bundle.startMessage(kFixed3);
        bundle.addBlob("abc", 3);
        bundle.startMessage(kWidth1);
        bundle.addBlob(body.data(), size);
        bundle.finalise();
        const Bytes sent = messageBytes(bundle);

        const auto messages = readAll(bundle.firstPacket(), {kFixed3, kWidth1});
        ASSERT_EQ(messages.size(), 2u) << size;
        EXPECT_EQ(messages[1].body, body) << size;
        EXPECT_EQ(messageBytes(bundle), sent) << size;
    }
}

TEST(LengthCoding, DataPositionsStepOverPacketEnds)
{
    UDPBundle bundle(0, nullptr, 60 + Packet::UDP_OVERHEAD);
    bundle.startMessage(kWidth1);
    const Bytes body = pattern(30);
    bundle.addBlob(body.data(), 30);
    bundle.finalise();
    Packet* first = bundle.firstPacket();
    ASSERT_NE(first->next, nullptr);

    BundleDataPos pos(first, first->data() + 2);
    EXPECT_TRUE(pos.advance(first->msgEndOffset - 2));
    EXPECT_EQ(pos.packet(), first->next.get());
    EXPECT_EQ(pos.at(), first->next->data() + 2);

    ScopedCapture capture;
    EXPECT_FALSE(pos.advance(first->next->msgEndOffset - 2));
    EXPECT_EQ(capture.matching("BundleDataPos::advance: Ran out of packets.").size(), 1u);
}

TEST(InterfaceElements, RangesAndNames)
{
    InterfaceElements elements;
    for (int i = 0; i < 9; ++i)
        elements.add(kFixed3);
    const InterfaceElement methods("method", 0, InterfaceElement::LENGTH_VARIABLE, 2);
    EXPECT_EQ(elements.add(methods), 9);
    EXPECT_EQ(elements.addRange(methods, 2), 132);
    EXPECT_EQ(elements.elements().size(), 133u);
    EXPECT_EQ(elements.elements().back().id(), 132);
    EXPECT_EQ(elements.add(methods), 133);
    EXPECT_EQ(elements.addRange(methods, 1), 254);
    EXPECT_EQ(elements.elements().size(), 255u);

    EXPECT_STREQ(InterfaceElement("authenticate", 1, InterfaceElement::LENGTH_FIXED, 0).c_str(), "authenticate/1");
    EXPECT_STREQ(InterfaceElement::REPLY.c_str(), "Reply/255");
}

TEST(InterfaceElementsDeathTest, FixedLengthMismatchIsFatal)
{
    uint8_t header[1] = {3};
    EXPECT_DEATH(kFixed3.compressLength(header, 4, nullptr, false),
                 "Fixed length message has wrong length .4 instead of 3.");
}

TEST(UDPBundle, RequestsAreChainedWithinAPacketAndFoundByOffset)
{
    ScopedFakeClock clock;
    EventDispatcher dispatcher;
    RequestManager manager(dispatcher, true);
    manager.nextReplyId(500);
    RecordingReplyHandler handler;

    UDPBundle bundle(0, nullptr, 120 + Packet::UDP_OVERHEAD);
    bundle.startMessage(kFixed3);
    bundle.addBlob("aaa", 3);
    bundle.startRequest(kFixed3, &handler);
    bundle.addBlob("bbb", 3);
    bundle.startMessage(kFixed3);
    bundle.addBlob("ccc", 3);
    bundle.startRequest(kFixed3, &handler);
    bundle.addBlob("ddd", 3);
    // The next request's header does not fit: it opens the next packet.
    const Bytes filler = pattern(45);
    bundle.startMessage(kWidth1);
    bundle.addBlob(filler.data(), 45);
    bundle.startRequest(kFixed3, &handler);
    bundle.addBlob("eee", 3);
    bundle.finalise();
    bundle.registerReplyOrders(&manager, nullptr);

    Packet* first = bundle.firstPacket();
    ASSERT_NE(first->next, nullptr);
    // aaa at 2..5, the first request at 6, ccc at 16, the second at 20.
    EXPECT_EQ(first->firstRequestOffset, 6);
    EXPECT_EQ(Packet::loadLittleEndian<uint16_t>(first->data() + 6 + 5), 20);
    EXPECT_EQ(Packet::loadLittleEndian<uint16_t>(first->data() + 20 + 5), 0);
    EXPECT_TRUE(first->hasFlags(Packet::FLAG_HAS_REQUESTS));
    Packet* second = first->next.get();
    EXPECT_EQ(second->firstRequestOffset, 2);
    EXPECT_TRUE(second->hasFlags(Packet::FLAG_HAS_REQUESTS));

    const auto messages = readAll(first, {kFixed3, kWidth1});
    ASSERT_EQ(messages.size(), 6u);
    const int32_t replyIds[] = {-1, 500, -1, 501, -1, 502};
    const char* bodies[] = {"aaa", "bbb", "ccc", "ddd", nullptr, "eee"};
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].replyId, replyIds[i]) << i;
        if (bodies[i] != nullptr) {
            EXPECT_EQ(std::string(messages[i].body.begin(), messages[i].body.end()), bodies[i]) << i;
        }
    }
    manager.cancelRequestsFor(&handler, REASON_CANCELLED);
}

TEST(UDPBundle, ReplyCarriesItsIdInAFourByteLength)
{
    UDPBundle bundle;
    bundle.startReply(0x01020304);
    bundle.addBlob("ok", 2);
    bundle.finalise();
    Bytes expected = bytesOf({255});
    append(expected, le32(6));
    append(expected, le32(0x01020304));
    append(expected, bytesOf({'o', 'k'}));
    EXPECT_EQ(hex(messageBytes(bundle)), hex(expected));
    EXPECT_FALSE(bundle.firstPacket()->hasFlags(Packet::FLAG_HAS_REQUESTS));
}

TEST(UDPBundle, LargeBodyIsGatheredAcrossPackets)
{
    UDPBundle bundle;
    const Bytes body = pattern(3000, 9);
    bundle.startMessage(kWidth4);
    bundle.addBlob(body.data(), 3000);
    bundle.finalise();
    EXPECT_EQ(bundle.unitCount(), 3);
    EXPECT_EQ(bundle.size(), static_cast<int32_t>(3 * 2 + 5 + 3000));
    const auto messages = readAll(bundle.firstPacket(), {kWidth4});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].body, body);
}

TEST(UDPBundle, ClearKeepsOnePacketAndCountsMessages)
{
    UDPBundle bundle;
    bundle.startMessage(kFixed3, RELIABLE_PASSENGER);
    bundle.addBlob("abc", 3);
    EXPECT_FALSE(bundle.isReliable());
    EXPECT_EQ(bundle.currentHeaderSize(), 1);
    bundle.startMessage(kWidth2, RELIABLE_CRITICAL);
    EXPECT_EQ(bundle.currentHeaderSize(), 3);
    EXPECT_TRUE(bundle.isReliable());
    EXPECT_EQ(bundle.messageCount(), 2);
    EXPECT_EQ(bundle.numReliableMessages(), 2);
    bundle.finalise();
    EXPECT_TRUE(bundle.isFinalised());

    bundle.clear();
    EXPECT_FALSE(bundle.isFinalised());
    EXPECT_EQ(bundle.messageCount(), 0);
    EXPECT_FALSE(bundle.isReliable());
    EXPECT_EQ(bundle.unitCount(), 1);
    EXPECT_EQ(bundle.firstPacket()->msgEndOffset, 2);
    EXPECT_EQ(bundle.currentHeaderSize(), 0);
    EXPECT_EQ(bundle.lastUnitFreeBytes(), 1472 - 2 - 37);
    // An empty bundle finalises without complaint.
    bundle.finalise();
}

TEST(UDPBundleDeathTest, DataOutsideAnyMessageIsFatal)
{
    EXPECT_DEATH(
        {
            UDPBundle bundle;
            bundle.addBlob("x", 1);
            bundle.finalise();
        },
        "data not part of message found at end of bundle");
}

TEST(UDPBundle, PiggybacksHoldingRequestsOrTooBigAreRefused)
{
    UDPBundle old;
    old.startMessage(kFixed3);
    old.addBlob("abc", 3);
    old.finalise();

    UDPBundle bundle;
    EXPECT_FALSE(bundle.addPiggyback(1, {ReliableSegment{old.firstPacket()->data() + 2, 4, true}}, old.firstPacket()));
    EXPECT_FALSE(
        bundle.addPiggyback(1, {ReliableSegment{old.firstPacket()->data() + 2, 1500, false}}, old.firstPacket()));
    EXPECT_TRUE(bundle.piggybacks().empty());
    EXPECT_EQ(bundle.firstPacket()->footerSize, 0);
}

TEST(DeferredBundle, ReplayGivesTheSameMessagesAsWritingDirectly)
{
    ScopedFakeClock clock;
    EventDispatcher dispatcher;
    RecordingReplyHandler handler;
    int arg = 0;

    const auto write = [&](Bundle& bundle) {
        bundle.startMessage(kFixed3, RELIABLE_NO);
        bundle.addBlob("one", 3);
        bundle.startRequest(kWidth1, &handler, &arg, 7000000, RELIABLE_DRIVER);
        const Bytes body = pattern(300);
        bundle.addBlob(body.data(), 300);
        bundle.startMessage(kWidth2, RELIABLE_PASSENGER);
    };

    UDPBundle direct;
    write(direct);
    direct.finalise();

    DeferredBundle deferred;
    write(deferred);
    EXPECT_EQ(deferred.messageCount(), 3);
    UDPBundle replayed;
    deferred.replayInto(replayed);
    replayed.finalise();

    EXPECT_EQ(messageBytes(replayed), messageBytes(direct));
    EXPECT_EQ(replayed.isReliable(), direct.isReliable());
    EXPECT_EQ(replayed.numReliableMessages(), direct.numReliableMessages());
    ASSERT_EQ(replayed.replyExpectations().size(), 1u);
    EXPECT_EQ(replayed.replyExpectations()[0].handler, &handler);
    EXPECT_EQ(replayed.replyExpectations()[0].arg, &arg);
    EXPECT_EQ(replayed.replyExpectations()[0].timeoutMicros, 7000000);

    deferred.clear();
    EXPECT_EQ(deferred.size(), 0);
    EXPECT_EQ(deferred.messageCount(), 0);
}

TEST(MessageReader, EveryTruncatedPrefixFailsCleanly)
{
    UDPBundle bundle;
    const Bytes body = pattern(260);
    bundle.startMessage(kFixed3);
    bundle.addBlob("abc", 3);
    bundle.startRequest(kWidth1, nullptr);
    bundle.addBlob(body.data(), 260);
    bundle.startMessage(kWidth2);
    bundle.addBlob("zz", 2);
    bundle.finalise();
    const Packet& sent = *bundle.firstPacket();
    const Bytes full(sent.data(), sent.data() + sent.msgEndOffset);

    for (size_t length = 2; length < full.size(); ++length) {
        PacketPtr packet = receivedPacket(Bytes(full.begin(), full.begin() + static_cast<long>(length)));
        packet->firstRequestOffset = sent.firstRequestOffset;
        bool failed = false;
        const auto messages = readAll(packet.get(), {kFixed3, kWidth1, kWidth2}, &failed);
        EXPECT_TRUE(failed || messages.size() < 3) << length;
    }
    PacketPtr whole = receivedPacket(full);
    whole->firstRequestOffset = sent.firstRequestOffset;
    bool failed = true;
    EXPECT_EQ(readAll(whole.get(), {kFixed3, kWidth1, kWidth2}, &failed).size(), 3u);
    EXPECT_FALSE(failed);
}

TEST(MessageReader, ForgedSpecialLengthsAreRefused)
{
    ScopedCapture capture;
    const struct {
        uint32_t trueLength;
        const char* message;
    } cases[] = {
        {10, "Invalid length 10."},       // below the field's all-ones value
        {0x80000000u, "Invalid length"},  // negative
        {100000, "Could not find tail."}, // more than the chain holds
    };
    for (const auto& c : cases) {
        Bytes bytes = le16(0);
        append(bytes, bytesOf({5, 0xFF}));
        append(bytes, le32(c.trueLength));
        append(bytes, pattern(300));
        PacketPtr packet = receivedPacket(bytes);
        bool failed = false;
        EXPECT_TRUE(readAll(packet.get(), {kWidth1}, &failed).empty());
        EXPECT_TRUE(failed);
        EXPECT_FALSE(capture.matching(c.message).empty()) << c.message;
    }
}

} // namespace
} // namespace OV::Mercury
