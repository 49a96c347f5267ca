#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "loopback_support.h"
#include "network/fragmented_bundle.h"
#include "network/receiving_stats.h"
#include "network/udp_bundle.h"
#include "network/udp_bundle_processor.h"
#include "test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

const InterfaceElement kFixed("fixed", 3, InterfaceElement::LENGTH_FIXED, 4);
const InterfaceElement kWidth1("width1", 5, InterfaceElement::LENGTH_VARIABLE, 1);
const InterfaceElement kWidth2("width2", 4, InterfaceElement::LENGTH_VARIABLE, 2);
const InterfaceElement kSized("sized", 6, InterfaceElement::LENGTH_FROM_HANDLER, 0);
const InterfaceElement kUnknown("unknown", 9, InterfaceElement::LENGTH_FIXED, 0);

// The packets of a written bundle as a receiver holds them, footers gone.
PacketPtr receivedChain(UDPBundle& bundle)
{
    bundle.finalise();
    PacketPtr first;
    PacketPtr* link = &first;
    for (const Packet* sent = bundle.firstPacket(); sent != nullptr; sent = sent->next.get()) {
        PacketPtr copy(new Packet);
        std::memcpy(copy->data(), sent->data(), static_cast<size_t>(sent->msgEndOffset));
        copy->msgEndOffset = sent->msgEndOffset;
        copy->firstRequestOffset = sent->firstRequestOffset;
        *link = copy;
        link = &copy->next;
    }
    return first;
}

class StoppingHandler : public RecordingHandler {
public:
    void handleMessage(const Address& source, MessageHeader& header, BinaryIStream& data) override
    {
        RecordingHandler::handleMessage(source, header, data);
        *header.stopDispatch = true;
    }
};

// Reads only the first byte of each message.
class SkimmingHandler : public InputMessageHandler {
public:
    void handleMessage(const Address&, MessageHeader&, BinaryIStream& data) override { data.retrieve(1); }
};

// Sizes its messages from their first byte.
class PrefixSizedHandler : public RecordingHandler {
public:
    int32_t getStreamSizePrefixLength(NetworkInterface&, const Address&, uint8_t) override { return 1; }
    int32_t getMessageStreamSize(NetworkInterface&, const Address&, uint8_t, BinaryIStream& prefix) override
    {
        const auto* size = static_cast<const uint8_t*>(prefix.retrieve(1));
        return *size == 0xFF ? kNoStreamSize : *size;
    }
};

class UDPBundleDispatch : public ::testing::Test {
protected:
    Reason dispatch(UDPBundle& bundle)
    {
        PacketPtr chain = receivedChain(bundle);
        return dispatchChain(chain);
    }
    Reason dispatchChain(PacketPtr& chain)
    {
        const Reason reason = UDPBundleProcessor(chain.get())
                                  .dispatchMessages(ours_.networkInterface.interfaceTable(), source_, nullptr,
                                                    ours_.networkInterface, &stats_);
        releaseChain(chain);
        return reason;
    }
    uint64_t stat(ReceivingStats::Stat which) { return stats_[which].total(); }

    ScopedFakeClock clock_;
    ScopedCapture log_;
    LoopbackInterface ours_;
    RecordingHandler handler_;
    ReceivingStats stats_;
    const Address source_ = Address::ipv4(127, 0, 0, 1, 40200);
};

TEST_F(UDPBundleDispatch, PacketsWithoutMessagesDispatchNothing)
{
    PacketPtr first(new Packet);
    first->msgEndOffset = 2;
    first->next = PacketPtr(new Packet);
    first->next->msgEndOffset = 2;
    EXPECT_EQ(dispatchChain(first), REASON_SUCCESS);
    EXPECT_EQ(stat(ReceivingStats::BUNDLES_RECEIVED), 1u);
    EXPECT_EQ(stat(ReceivingStats::MESSAGES_RECEIVED), 0u);
}

TEST_F(UDPBundleDispatch, BodyAcrossPacketsIsHandedOverWhole)
{
    ours_.serve(kWidth2, handler_);
    ours_.serve(kFixed, handler_);
    UDPBundle bundle;
    const std::string body(3000, 'q');
    bundle.startMessage(kWidth2);
    bundle.addBlob(body.data(), static_cast<int32_t>(body.size()));
    bundle.startMessage(kFixed);
    bundle.addBlob("tail", 4);
    ASSERT_EQ(bundle.unitCount(), 3);

    EXPECT_EQ(dispatch(bundle), REASON_SUCCESS);
    ASSERT_EQ(handler_.messages.size(), 2u);
    EXPECT_EQ(handler_.messages[0].body, bodyOf(body));
    EXPECT_EQ(handler_.messages[1].body, bodyOf("tail"));
    EXPECT_EQ(stat(ReceivingStats::MESSAGES_RECEIVED), 2u);
}

TEST_F(UDPBundleDispatch, SpecialLengthIsRestoredForTheHandlerAndPutBackAfter)
{
    ours_.serve(kWidth1, handler_);
    UDPBundle bundle;
    std::string body;
    for (int i = 0; i < 300; ++i)
        body += static_cast<char>(i);
    bundle.startMessage(kWidth1);
    bundle.addBlob(body.data(), static_cast<int32_t>(body.size()));
    PacketPtr chain = receivedChain(bundle);
    const Bytes sent(chain->data(), chain->data() + chain->msgEndOffset);
    EXPECT_EQ(sent.size(), 2u + 1 + 1 + 304);

    PacketPtr keep = chain;
    EXPECT_EQ(UDPBundleProcessor(chain.get())
                  .dispatchMessages(ours_.networkInterface.interfaceTable(), source_, nullptr, ours_.networkInterface,
                                    &stats_),
              REASON_SUCCESS);
    ASSERT_EQ(handler_.messages.size(), 1u);
    EXPECT_EQ(handler_.messages[0].body, bodyOf(body));
    EXPECT_EQ(Bytes(keep->data(), keep->data() + keep->msgEndOffset), sent);
}

TEST_F(UDPBundleDispatch, UnknownIdEndsTheBundle)
{
    ours_.serve(kFixed, handler_);
    UDPBundle bundle;
    bundle.startMessage(kFixed);
    bundle.addBlob("abcd", 4);
    bundle.startMessage(kUnknown);
    bundle.startMessage(kFixed);
    bundle.addBlob("efgh", 4);
    EXPECT_EQ(dispatch(bundle), REASON_NONEXISTENT_ENTRY);
    EXPECT_EQ(handler_.messages.size(), 1u);
    EXPECT_EQ(log_.matching("Discarding bundle after hitting unhandled message ID 9").size(), 1u);
    EXPECT_EQ(stat(ReceivingStats::CORRUPTED_BUNDLES_RECEIVED), 1u);
    EXPECT_EQ(stat(ReceivingStats::BUNDLES_RECEIVED), 0u);
}

TEST_F(UDPBundleDispatch, HandlerMayStopTheRestOfTheBundle)
{
    StoppingHandler stopping;
    ours_.serve(kFixed, stopping);
    UDPBundle bundle;
    bundle.startMessage(kFixed);
    bundle.addBlob("abcd", 4);
    bundle.startMessage(kFixed);
    bundle.addBlob("efgh", 4);
    EXPECT_EQ(dispatch(bundle), REASON_SUCCESS);
    EXPECT_EQ(stopping.messages.size(), 1u);
    EXPECT_EQ(stat(ReceivingStats::BUNDLES_RECEIVED), 1u);
}

TEST_F(UDPBundleDispatch, BytesLeftUnreadAreReported)
{
    SkimmingHandler skimming;
    ours_.serve(kFixed, skimming);
    ours_.networkInterface.interfaceTable().serve(InterfaceElement::REPLY, InterfaceElement::REPLY.id(), &skimming);
    UDPBundle bundle;
    bundle.startMessage(kFixed);
    bundle.addBlob("abcd", 4);
    bundle.startReply(77);
    EXPECT_EQ(dispatch(bundle), REASON_SUCCESS);
    EXPECT_EQ(log_.matching("Handler for message fixed (ID 3) left 3 bytes").size(), 1u);
    EXPECT_EQ(log_.matching("Handler for reply left 3 bytes").size(), 1u);
    EXPECT_EQ(log_.matching("MemoryIStream::~MemoryIStream: There are still 3 bytes left").size(), 1u);
}

TEST_F(UDPBundleDispatch, HandlerSizesItsMessagesFromAPrefix)
{
    PrefixSizedHandler sized;
    ours_.serve(kSized, sized);
    UDPBundle bundle;
    bundle.startMessage(InterfaceElement("sized", kSized.id(), InterfaceElement::LENGTH_FIXED, 3));
    bundle.addBlob("\x03xy", 3);
    bundle.startMessage(InterfaceElement("sized", kSized.id(), InterfaceElement::LENGTH_FIXED, 2));
    bundle.addBlob("\xFFz", 2);
    EXPECT_EQ(dispatch(bundle), REASON_CORRUPTED_PACKET);
    ASSERT_EQ(sized.messages.size(), 1u);
    EXPECT_EQ(sized.messages[0].body, bodyOf("\x03xy"));
    EXPECT_EQ(log_.matching("failure to update length details for message ID 6").size(), 1u);
}

TEST_F(UDPBundleDispatch, RequestHeaderCutShortIsCorrupt)
{
    ours_.serve(kFixed, handler_);
    // A request at offset 2 whose six request bytes run past the end.
    PacketPtr packet(new Packet);
    const Bytes bytes = bytesOf({0, 0, kFixed.id(), 1, 2, 3});
    std::memcpy(packet->data(), bytes.data(), bytes.size());
    packet->msgEndOffset = static_cast<int32_t>(bytes.size());
    packet->firstRequestOffset = 2;
    EXPECT_EQ(dispatchChain(packet), REASON_CORRUPTED_PACKET);
    EXPECT_EQ(log_.matching("Not enough data on stream at 2 for request ID and NRO").size(), 1u);
    EXPECT_TRUE(handler_.messages.empty());
}

} // namespace
} // namespace OV::Mercury
