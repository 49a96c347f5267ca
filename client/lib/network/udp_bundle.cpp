#include "network/udp_bundle.h"

#include <algorithm>
#include <cstring>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "network/channel.h"

namespace OV::Mercury {

namespace {

constexpr int32_t kRequestHeaderSize = 6;
// A piggyback's own flags, sequence number and length field.
constexpr int32_t kPiggybackOverhead = 8;
constexpr uint16_t kPiggybackFlags =
    Packet::FLAG_HAS_SEQUENCE_NUMBER | Packet::FLAG_IS_RELIABLE | Packet::FLAG_ON_CHANNEL;
constexpr uint16_t kCarrierFlags =
    Packet::FLAG_HAS_SEQUENCE_NUMBER | Packet::FLAG_IS_RELIABLE | Packet::FLAG_HAS_PIGGYBACKS;

} // namespace

UDPBundle::UDPBundle(uint8_t filterSpareRoom, Channel* channel, int32_t packetSize)
    : Bundle(channel, packetSize), filterSpareRoom_(filterSpareRoom)
{
    UDPBundle::clear(true);
}

UDPBundle::~UDPBundle()
{
    // Unlink iteratively: a long chain must not recurse through destructors.
    PacketPtr packet = std::move(firstPacket_);
    while (packet)
        packet = std::move(packet->next);
}

bool UDPBundle::isOnExternalChannel() const
{
    return channel() != nullptr && channel()->isExternal();
}

int32_t UDPBundle::freeSpace(const Packet& packet) const
{
    return packet.capacity - packet.filterSpareRoom - packet.footerSize - packet.msgEndOffset - Packet::FOOTER_HEADROOM;
}

void UDPBundle::clear(bool isNew)
{
    Bundle::clear(isNew);
    if (!isNew) {
        PacketPtr packet = std::move(firstPacket_);
        while (packet)
            packet = std::move(packet->next);
        currentPacket_ = nullptr;
        reliableSegments_.clear();
        piggybacks_.clear();
        isReliable_ = false;
        segmentCursor_ = 0;
        element_ = InterfaceElement();
        bodyLength_ = 0;
        extraHeaderBytes_ = 0;
        messageId_ = nullptr;
        messageIsReliable_ = false;
        messageIsRequest_ = false;
        numReliableMessages_ = 0;
    }
    if (!firstPacket_) {
        startNewPacket();
        firstPacket_ = PacketPtr(currentPacket_);
        currentPacket_->next.reset();
    }
}

void UDPBundle::startNewPacket()
{
    const int32_t capacity =
        channel() != nullptr ? static_cast<int32_t>(channel()->packetSizeLimit()) : packetSize() - Packet::UDP_OVERHEAD;
    auto* packet = new Packet(capacity);
    packet->filterSpareRoom = filterSpareRoom_;
    packet->setFlags(0);
    packet->msgEndOffset = Packet::HEADER_SIZE;
    if (currentPacket_ != nullptr)
        currentPacket_->next = PacketPtr(packet);
    else
        firstPacket_ = PacketPtr(packet);
    currentPacket_ = packet;
    countingOffset_ = Packet::HEADER_SIZE;
}

void UDPBundle::moveToNewPacket()
{
    if (isOnExternalChannel()) {
        if (messageId_ != nullptr && messageIsReliable_)
            recordReliableSegment();
        reliableSegments_.push_back(ReliableSegment{});
    }
    if (messageId_ != nullptr)
        bodyLength_ += currentPacket_->msgEndOffset - countingOffset_;
    startNewPacket();
}

void* UDPBundle::reserve(int32_t nBytes)
{
    if (freeSpace(*currentPacket_) < nBytes) {
        moveToNewPacket();
        // One reservation must fit an empty packet; larger data goes
        // through addBlob.
        if (freeSpace(*currentPacket_) < nBytes)
            CRITICAL_MSG("UDPBundle::reserve: %d bytes do not fit into one packet\n", nBytes);
    }
    uint8_t* at = currentPacket_->data() + currentPacket_->msgEndOffset;
    currentPacket_->msgEndOffset += nBytes;
    return at;
}

void UDPBundle::addBlob(const void* data, int32_t nBytes)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (nBytes > 0) {
        if (freeSpace(*currentPacket_) <= 0)
            moveToNewPacket();
        const int32_t chunk = std::min(freeSpace(*currentPacket_), nBytes);
        std::memcpy(reserve(chunk), bytes, static_cast<size_t>(chunk));
        bytes += chunk;
        nBytes -= chunk;
    }
}

int32_t UDPBundle::size() const
{
    int32_t total = 0;
    for (const Packet* packet = firstPacket_.get(); packet != nullptr; packet = packet->next.get())
        total += packet->msgEndOffset + packet->footerSize;
    return total;
}

int32_t UDPBundle::lastUnitFreeBytes() const
{
    return freeSpace(*currentPacket_);
}

int32_t UDPBundle::unitCount() const
{
    int32_t count = 0;
    for (const Packet* packet = firstPacket_.get(); packet != nullptr; packet = packet->next.get())
        ++count;
    return count;
}

int32_t UDPBundle::currentHeaderSize() const
{
    if (messageId_ == nullptr)
        return 0;
    return element_.headerSize();
}

void UDPBundle::recordReliableSegment()
{
    uint8_t* data = currentPacket_->data();
    const int32_t idOffset = countingOffset_ - extraHeaderBytes_ - element_.headerSize();
    const uint8_t* start = (idOffset >= 0 && messageId_ == data + idOffset) ? messageId_ : data + countingOffset_;
    reliableSegments_.push_back(
        ReliableSegment{start, static_cast<uint16_t>(data + currentPacket_->msgEndOffset - start), messageIsRequest_});
}

void UDPBundle::closeMessage()
{
    if (messageId_ == nullptr)
        return;
    bodyLength_ += currentPacket_->msgEndOffset - countingOffset_;
    element_.compressLength(messageId_, bodyLength_, this, messageIsRequest_);
    if (messageIsReliable_) {
        if (isOnExternalChannel())
            recordReliableSegment();
        messageIsReliable_ = false;
    }
    countingOffset_ = static_cast<uint16_t>(currentPacket_->msgEndOffset);
    messageId_ = nullptr;
    messageIsRequest_ = false;
}

uint8_t* UDPBundle::newMessage(int32_t extra)
{
    const int32_t headerSize = element_.headerSize();
    if (headerSize < 0)
        CRITICAL_MSG("Mercury::UDPBundle::newMessage: tried to add a message with an unknown length format %d\n",
                     element_.lengthFormat());
    countMessage();
    if (messageIsReliable_)
        ++numReliableMessages_;
    auto* header = static_cast<uint8_t*>(reserve(headerSize + extra));
    messageId_ = header;
    *header = element_.id();
    extraHeaderBytes_ = extra;
    countingOffset_ = static_cast<uint16_t>(currentPacket_->msgEndOffset);
    bodyLength_ = 0;
    return header + headerSize;
}

void UDPBundle::startMessage(const InterfaceElement& element, Reliability reliability)
{
    closeMessage();
    element_ = element;
    messageIsReliable_ = reliability != RELIABLE_NO;
    messageIsRequest_ = false;
    newMessage(0);
    isReliable_ |= (reliability & 1) != 0;
}

void UDPBundle::startRequest(const InterfaceElement& element, ReplyMessageHandler* handler, void* arg,
                             int32_t timeoutMicros, Reliability reliability)
{
    if (channel() != nullptr && timeoutMicros != DEFAULT_REQUEST_TIMEOUT)
        OV_LOGF(Logging::Level::Info, "Network",
                "UDPBundle::startRequest(%s): Non-default timeout set on a channel bundle\n", channel()->c_str());
    closeMessage();
    element_ = element;
    messageIsRequest_ = true;
    messageIsReliable_ = reliability != RELIABLE_NO;
    uint8_t* requestHeader = newMessage(kRequestHeaderSize);

    const auto offset =
        static_cast<uint16_t>(currentPacket_->msgEndOffset - element_.headerSize() - kRequestHeaderSize);
    if (currentPacket_->firstRequestOffset == 0)
        currentPacket_->firstRequestOffset = offset;
    else
        Packet::storeLittleEndian(currentPacket_->lastNextRequestOffset, offset);
    currentPacket_->lastNextRequestOffset = requestHeader + 4;
    Packet::storeLittleEndian<uint16_t>(requestHeader + 4, 0);

    replyExpectations().push_back(ReplyExpectation{handler, arg, timeoutMicros, requestHeader});
    currentPacket_->enableFlags(Packet::FLAG_HAS_REQUESTS);
    isReliable_ |= (reliability & 1) != 0;
}

void UDPBundle::startReply(int32_t replyId, Reliability reliability)
{
    closeMessage();
    element_ = InterfaceElement::REPLY;
    messageIsRequest_ = false;
    messageIsReliable_ = reliability != RELIABLE_NO;
    newMessage(0);
    isReliable_ |= (reliability & 1) != 0;
    Packet::storeLittleEndian(static_cast<uint8_t*>(reserve(4)), replyId);
}

void UDPBundle::doFinalise()
{
    if (messageId_ != nullptr)
        closeMessage();
    else if (currentPacket_->msgEndOffset != countingOffset_)
        CRITICAL_MSG("UDPBundle::finalise: data not part of message found at end of bundle!\n");
    countingOffset_ = static_cast<uint16_t>(currentPacket_->msgEndOffset);
    if (!isReliable_ && isOnExternalChannel())
        reliableSegments_.clear();
}

bool UDPBundle::addPiggyback(SeqNum seq, const std::vector<ReliableSegment>& segments, Packet* packet)
{
    int32_t size = kPiggybackOverhead;
    for (const ReliableSegment& segment : segments) {
        if (segment.isRequest)
            return false;
        size += segment.length;
    }
    uint16_t flags = kPiggybackFlags;
    if (packet->hasFlags(Packet::FLAG_HAS_PIGGYBACKS)) {
        flags |= Packet::FLAG_HAS_PIGGYBACKS;
        size += packet->piggybackRegionLength;
    }
    closeMessage();
    if (size > freeSpace(*currentPacket_))
        return false;

    currentPacket_->enableFlags(kCarrierFlags);
    messageIsReliable_ = true;
    isReliable_ = true;
    piggybacks_.push_back(Piggyback{PacketPtr(packet), flags, seq, static_cast<uint16_t>(size - 2), segments});
    currentPacket_->footerSize += size;
    currentPacket_->numPiggybackPackets =
        static_cast<uint16_t>(currentPacket_->numPiggybackPackets + packet->numPiggybackPackets + 1);
    currentPacket_->piggybackBytes = static_cast<uint16_t>(currentPacket_->piggybackBytes + size);
    return true;
}

void UDPBundle::writePiggybacks(Packet& packet)
{
    // Only the bundle's last packet carries piggybacks: they are added to
    // the current packet.
    if (&packet != currentPacket_ || piggybacks_.empty())
        return;
    const int32_t regionEnd = packet.msgEndOffset;
    for (size_t i = 0; i < piggybacks_.size(); ++i) {
        const Piggyback& piggyback = piggybacks_[i];
        const bool isLast = i + 1 == piggybacks_.size();
        const auto length = static_cast<int16_t>(piggyback.length);
        packet.packFooter(static_cast<int16_t>(isLast ? ~length : length));
        if (piggyback.flags & Packet::FLAG_HAS_PIGGYBACKS) {
            packet.msgEndOffset -= piggyback.packet->piggybackRegionLength;
            std::memcpy(packet.data() + packet.msgEndOffset, piggyback.packet->piggybackRegion,
                        static_cast<size_t>(piggyback.packet->piggybackRegionLength));
        }
        packet.packFooter(piggyback.seq);
        for (auto it = piggyback.segments.rbegin(); it != piggyback.segments.rend(); ++it) {
            packet.msgEndOffset -= it->length;
            std::memcpy(packet.data() + packet.msgEndOffset, it->start, it->length);
        }
        packet.packFooter(piggyback.flags);
    }
    packet.piggybackRegion = packet.data() + packet.msgEndOffset;
    packet.piggybackRegionLength = regionEnd - packet.msgEndOffset;
}

Packet* UDPBundle::preparePackets(PacketChannelSteps* channel, SeqNum& offChannelSeq, uint64_t now)
{
    const int32_t packetCount = unitCount();
    const bool isFragmented = packetCount > 1;
    const bool isExternal = channel != nullptr && channel->isExternal();

    for (Packet* packet = firstPacket_.get(); packet != nullptr; packet = packet->next.get()) {
        if (isReliable_)
            packet->enableFlags(Packet::FLAG_IS_RELIABLE);
        if (packet->hasFlags(Packet::FLAG_HAS_REQUESTS))
            packet->reserveFooter(sizeof(uint16_t), Packet::FLAG_HAS_REQUESTS);
        if (isFragmented)
            packet->reserveFooter(2 * sizeof(SeqNum), Packet::FLAG_IS_FRAGMENT);
        if (channel != nullptr)
            channel->reserveChannelFooters(*packet);
        if (isExternal || packet->hasFlags(Packet::FLAG_IS_RELIABLE) || isFragmented) {
            packet->reserveFooter(sizeof(SeqNum), Packet::FLAG_HAS_SEQUENCE_NUMBER);
            if (channel != nullptr && !packet->hasFlags(Packet::FLAG_IS_RELIABLE) && !forceSendUnreliable())
                packet->reserveFooter(sizeof(SeqNum), Packet::FLAG_HAS_LAST_RELIABLE_SEQ);
        }
        packet->beginFooters();
    }

    SeqNum firstSeq = SEQ_NONE;
    Packet* firstHeldBack = nullptr;
    segmentCursor_ = 0;
    for (Packet* packet = firstPacket_.get(); packet != nullptr; packet = packet->next.get()) {
        writePiggybacks(*packet);
        if (channel != nullptr)
            channel->writeChannelFooters(*packet);
        if (packet->hasFlags(Packet::FLAG_HAS_SEQUENCE_NUMBER)) {
            if (channel != nullptr && packet->hasFlags(Packet::FLAG_IS_RELIABLE)) {
                packet->seq = channel->takeNextReliableSeq();
            } else {
                packet->seq = offChannelSeq;
                offChannelSeq = seqMask(offChannelSeq + 1);
            }
            if (firstSeq == SEQ_NONE)
                firstSeq = packet->seq;
            packet->packFooter(packet->seq);
        }
        if (packet->hasFlags(Packet::FLAG_HAS_LAST_RELIABLE_SEQ)) {
            packet->lastReliableSeq = channel->lastReliableSeq();
            packet->packFooter(packet->lastReliableSeq);
        }
        if (packet->hasFlags(Packet::FLAG_HAS_REQUESTS))
            packet->packFooter(packet->firstRequestOffset);
        if (packet->hasFlags(Packet::FLAG_IS_FRAGMENT)) {
            packet->fragBegin = firstSeq;
            packet->fragEnd = seqMask(firstSeq + static_cast<SeqNum>(packetCount) - 1);
            packet->packFooter(packet->fragEnd);
            packet->packFooter(packet->fragBegin);
        }
        packet->preparedTime = now;

        // This packet's run of reliable segments, up to the next boundary.
        const size_t runBegin = segmentCursor_;
        while (segmentCursor_ < reliableSegments_.size() && !reliableSegments_[segmentCursor_].isBoundary())
            ++segmentCursor_;
        const size_t runEnd = segmentCursor_;
        if (segmentCursor_ < reliableSegments_.size())
            ++segmentCursor_;
        // Reliable packets held back stay recorded, to go out later.
        if (channel != nullptr && packet->hasFlags(Packet::FLAG_IS_RELIABLE) &&
            !channel->addResendTimer(packet->seq, *packet, reliableSegments_.data() + runBegin,
                                     reliableSegments_.data() + runEnd) &&
            firstHeldBack == nullptr)
            firstHeldBack = packet;
    }
    return firstHeldBack;
}

} // namespace OV::Mercury
