#include "network/udp_bundle_processor.h"

#include <algorithm>
#include <cstring>

#include "cstdmf/log.h"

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
        currentElement_.specialCompressLength(packet_->data() + offset_, header_.length, packet_,
                                              isRequest_);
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

} // namespace OV::Mercury
