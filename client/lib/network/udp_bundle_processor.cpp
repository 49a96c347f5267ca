#include "network/udp_bundle_processor.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "cstdmf/log.h"
#include "cstdmf/memory_istream.h"
#include "network/interface_table.h"
#include "network/internal/message_dispatch.h"
#include "network/receiving_stats.h"
#include "network/udp_channel.h"

namespace OV::Mercury {

namespace {

constexpr int32_t kRequestHeaderSize = 6;

bool usesSpecialForm(const InterfaceElement& element, int32_t length)
{
    return element.needsSpecialForm(length);
}

} // namespace

UDPBundleProcessor::iterator::iterator(Packet* first) : packet_(first)
{
    while (packet_ != nullptr && packet_->msgEndOffset <= Packet::HEADER_SIZE)
        packet_ = packet_->next.get();
    if (packet_ != nullptr) {
        bodyEnd_ = static_cast<uint16_t>(packet_->msgEndOffset);
        nextRequestOffset_ = packet_->firstRequestOffset;
    }
}

UDPBundleProcessor::iterator::iterator(const iterator& other)
    : packet_(other.packet_), bodyEnd_(other.bodyEnd_), offset_(other.offset_),
      nextRequestOffset_(other.nextRequestOffset_)
{
}

UDPBundleProcessor::iterator::~iterator() = default;

bool UDPBundleProcessor::iterator::unpack(const InterfaceElement& element)
{
    currentElement_ = element;
    const int32_t headerSize = element.headerSize();
    const bool isRequest = offset_ == nextRequestOffset_;
    isRequest_ = isRequest;
    const char* name = element.name();

    const auto fail = [] {
        OV_LOGF(Logging::Level::Error, nullptr, "UDPBundleProcessor::iterator::unpack: Got corrupted message header\n");
        return false;
    };

    if (headerSize < 0 || bodyEnd_ < offset_ + headerSize) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "UDPBundleProcessor::iterator::unpack( %s ): Not enough data on stream at %hu for header (%d bytes, "
                "needed %d)\n",
                name, offset_, bodyEnd_ - offset_, headerSize);
        return fail();
    }
    header_.id = packet_->data()[offset_];
    header_.length = element.expandLength(packet_->data() + offset_, packet_, isRequest);
    if (header_.length < 0) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "UDPBundleProcessor::iterator::unpack( %s ): Error unpacking header length at %hu\n", name, offset_);
        return fail();
    }
    // From here a special-form length has been restored in the packet.
    isUnpacked_ = true;

    int32_t bodyStart = offset_ + headerSize;
    if (isRequest) {
        if (bodyEnd_ < bodyStart + kRequestHeaderSize) {
            OV_LOGF(Logging::Level::Error, nullptr,
                    "UDPBundleProcessor::iterator::unpack( %s ): Not enough data on stream at %hu for request ID and "
                    "NRO (%d left, needed %zu)\n",
                    name, offset_, bodyEnd_ - bodyStart, size_t(kRequestHeaderSize));
            finishMessage();
            return fail();
        }
        header_.replyId = Packet::loadLittleEndian<int32_t>(packet_->data() + bodyStart);
        nextRequestOffset_ = Packet::loadLittleEndian<uint16_t>(packet_->data() + bodyStart + 4);
        bodyStart += kRequestHeaderSize;
    } else {
        header_.replyId = -1;
    }

    if (bodyEnd_ < int64_t(bodyStart) + header_.length && !packet_->next) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "UDPBundleProcessor::iterator::unpack( %s ): Not enough data on stream at %hu for payload (%d left, "
                "needed %d)\n",
                name, offset_, bodyEnd_ - bodyStart, header_.length);
        finishMessage();
        return fail();
    }
    dataOffset_ = static_cast<uint16_t>(bodyStart);
    dataLength_ = header_.length + (usesSpecialForm(element, header_.length) ? 4 : 0);
    return true;
}

const uint8_t* UDPBundleProcessor::iterator::data()
{
    if (bodyEnd_ >= int64_t(dataOffset_) + dataLength_)
        return packet_->data() + dataOffset_;
    Packet* next = packet_->next.get();
    if (next == nullptr)
        return nullptr;
    if (dataOffset_ == bodyEnd_ && next->msgEndOffset >= int64_t(dataLength_) + Packet::HEADER_SIZE)
        return next->data() + Packet::HEADER_SIZE;
    if (tempBuffer_)
        return tempBuffer_.get();

    // The body spans packets: make sure the chain holds it before anything
    // is allocated, then gather it once.
    int32_t available = bodyEnd_ - dataOffset_;
    for (const Packet* p = next; p != nullptr && available < dataLength_; p = p->next.get())
        available += std::max(0, p->msgEndOffset - Packet::HEADER_SIZE);
    if (available < dataLength_) {
        OV_LOGF(Logging::Level::Debug, nullptr,
                "UDPBundleProcessor::iterator::data: Run out of packets after %d of %d bytes put in temp\n", available,
                dataLength_);
        return nullptr;
    }
    tempBuffer_ = std::make_unique<uint8_t[]>(static_cast<size_t>(dataLength_));
    int32_t gathered = bodyEnd_ - dataOffset_;
    std::memcpy(tempBuffer_.get(), packet_->data() + dataOffset_, static_cast<size_t>(gathered));
    for (; gathered < dataLength_; next = next->next.get()) {
        const int32_t share = std::min(next->msgEndOffset - Packet::HEADER_SIZE, dataLength_ - gathered);
        if (share > 0) {
            std::memcpy(tempBuffer_.get() + gathered, next->data() + Packet::HEADER_SIZE, static_cast<size_t>(share));
            gathered += share;
        }
    }
    return tempBuffer_.get();
}

void UDPBundleProcessor::iterator::finishMessage()
{
    if (isUnpacked_ && usesSpecialForm(currentElement_, header_.length))
        currentElement_.specialCompressLength(packet_->data() + offset_, header_.length, packet_, isRequest_);
    isUnpacked_ = false;
}

void UDPBundleProcessor::iterator::advance()
{
    tempBuffer_.reset();
    int64_t end = int64_t(dataOffset_) + dataLength_;
    while (packet_ != nullptr && end >= bodyEnd_) {
        const int64_t oldBodyEnd = bodyEnd_;
        packet_ = packet_->next.get();
        if (packet_ == nullptr)
            return;
        end = end - oldBodyEnd + Packet::HEADER_SIZE;
        bodyEnd_ = static_cast<uint16_t>(packet_->msgEndOffset);
        nextRequestOffset_ = packet_->firstRequestOffset;
    }
    offset_ = static_cast<uint16_t>(end);
}

Reason UDPBundleProcessor::dispatchMessages(InterfaceTable& table, const Address& source, UDPChannel* channel,
                                            NetworkInterface& networkInterface, ReceivingStats* stats)
{
    const MessageDispatch dispatch("UDPBundleProcessor::dispatchMessages", table, networkInterface, source, channel);
    bool stop = channel != nullptr && channel->isDead();
    Reason result = REASON_SUCCESS;

    for (iterator it = begin(); !it.atEnd() && !stop; it.advance()) {
        const uint8_t id = it.id();
        InputMessageHandler* handler = dispatch.findHandler(id);
        if (handler == nullptr) {
            result = REASON_NONEXISTENT_ENTRY;
            break;
        }

        // Some handlers size a message from its first bytes, which may lie
        // across packets.
        std::vector<uint8_t> prefixBytes;
        std::optional<std::span<const uint8_t>> prefix;
        const int32_t prefixLength = handler->getStreamSizePrefixLength(networkInterface, source, id);
        if (prefixLength > 0) {
            iterator peek(it);
            const InterfaceElement prefixElement(table.element(id).name(), id, InterfaceElement::LENGTH_FIXED,
                                                 prefixLength);
            const uint8_t* bytes = peek.unpack(prefixElement) ? peek.data() : nullptr;
            if (bytes == nullptr) {
                OV_LOGF(Logging::Level::Error, nullptr,
                        "UDPBundleProcessor::dispatchMessages( %s ): Discarding bundle due to corrupted header for "
                        "message ID %hu\n",
                        dispatch.name(), static_cast<unsigned short>(id));
                result = REASON_CORRUPTED_PACKET;
                break;
            }
            prefixBytes.assign(bytes, bytes + prefixLength);
            prefix = prefixBytes;
        }

        const std::optional<InterfaceElement> element = dispatch.elementFor(id, *handler, prefix);
        if (!element) {
            result = REASON_CORRUPTED_PACKET;
            break;
        }
        if (!it.unpack(*element)) {
            OV_LOGF(Logging::Level::Error, nullptr,
                    "UDPBundleProcessor::dispatchMessages( %s ): Discarding bundle due to corrupted header for "
                    "message ID %hu\n",
                    dispatch.name(), static_cast<unsigned short>(id));
            result = REASON_CORRUPTED_PACKET;
            break;
        }
        // The handler gets its own copy: what it changes must not change
        // how the message is put back.
        MessageHeader header = it.header();
        header.stopDispatch = &stop;
        header.element = &table.element(id);
        header.channel = channel;
        header.networkInterface = &networkInterface;

        const uint8_t* body = it.data();
        if (body == nullptr) {
            OV_LOGF(Logging::Level::Error, nullptr,
                    "UDPBundleProcessor::dispatchMessages( %s ): Discarding rest of bundle since chain too short for "
                    "data of message ID %hu length %d\n",
                    dispatch.name(), static_cast<unsigned short>(id), header.length);
            it.finishMessage();
            result = REASON_CORRUPTED_PACKET;
            break;
        }

        {
            // A reply's unread bytes are left to the stream, which reports
            // them as it goes.
            MemoryIStream data(body, header.length);
            if (stats != nullptr) {
                (*stats)[ReceivingStats::MESSAGES_RECEIVED].add(1);
                (*stats)[ReceivingStats::OVERHEAD_BYTES_RECEIVED].add(static_cast<uint64_t>(-int64_t(header.length)));
            }
            dispatch.deliver(*handler, header, data, *element);
        }
        it.finishMessage();
        if (channel != nullptr && channel->isDead())
            stop = true;
    }

    if (stats != nullptr) {
        const auto counted =
            result == REASON_SUCCESS ? ReceivingStats::BUNDLES_RECEIVED : ReceivingStats::CORRUPTED_BUNDLES_RECEIVED;
        (*stats)[counted].add(1);
    }
    return result;
}

} // namespace OV::Mercury
