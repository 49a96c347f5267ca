#include "network/tcp_bundle.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "cstdmf/log.h"
#include "cstdmf/memory_istream.h"
#include "cstdmf/smart_pointer.h"
#include "network/channel.h"
#include "network/input_message_handler.h"
#include "network/interface_table.h"
#include "network/internal/message_dispatch.h"
#include "network/network_interface.h"
#include "network/packet.h"

namespace OV::Mercury {

namespace {

constexpr int32_t kReservedBytes = 5;
constexpr int32_t kRequestHeaderSize = 8;
constexpr uint32_t kNoNextRequest = 0xFFFFFFFFu;
constexpr uint32_t kReplyIdPlaceholder = 0x12345678u;

void storeLE32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t loadLE32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

int32_t headerSizeOf(const InterfaceElement& element)
{
    return element.lengthFormat() == InterfaceElement::LENGTH_VARIABLE ? 1 + element.lengthArg() : 1;
}

} // namespace

TCPBundle::TCPBundle(Channel* channel) : Bundle(channel, DEFAULT_PACKET_SIZE) {}

TCPBundle::~TCPBundle() = default;

void* TCPBundle::reserve(int32_t nBytes)
{
    return messageStream_->reserve(nBytes);
}

int32_t TCPBundle::size() const
{
    return frameStream_->size() + messageStream_->size() - static_cast<int32_t>(unsentPrefix_);
}

void TCPBundle::addBlob(const void* data, int32_t nBytes)
{
    if (nBytes > 0)
        std::memcpy(reserve(nBytes), data, static_cast<size_t>(nBytes));
}

void TCPBundle::clear(bool isNew)
{
    Bundle::clear(isNew);
    unsentPrefix_ = 4;
    frameStream_ = std::make_unique<MemoryOStream>(64);
    auto* reserved = static_cast<uint8_t*>(frameStream_->reserve(kReservedBytes));
    std::memset(reserved, 0, kReservedBytes);
    messageStream_ = std::make_unique<MemoryOStream>(64);
    openElement_.reset();
    openIsRequest_ = false;
    replyIdOffsets_.clear();
}

int32_t TCPBundle::lastUnitFreeBytes() const
{
    return kUnitSize - size() % kUnitSize;
}

int32_t TCPBundle::unitCount() const
{
    return (size() + kUnitSize - 1) / kUnitSize;
}

int32_t TCPBundle::currentHeaderSize() const
{
    if (!openElement_)
        return 0;
    switch (openElement_->lengthFormat()) {
    case InterfaceElement::LENGTH_FIXED:
        return 1;
    case InterfaceElement::LENGTH_VARIABLE:
        return 1 + openElement_->lengthArg();
    default:
        return -1;
    }
}

void TCPBundle::openMessage(const InterfaceElement& element)
{
    if (openElement_)
        closeMessage();
    countMessage();
    openElement_ = std::make_unique<InterfaceElement>(element);
    messageStream_->reset();
    *static_cast<uint8_t*>(messageStream_->reserve(1)) = element.id();
    if (element.lengthFormat() == InterfaceElement::LENGTH_VARIABLE)
        messageStream_->reserve(element.lengthArg());
}

void TCPBundle::closeMessage()
{
    if (!openElement_)
        return;
    const int32_t headerSize = headerSizeOf(*openElement_);
    const int32_t bodyLength = messageStream_->size() - headerSize - (openIsRequest_ ? kRequestHeaderSize : 0);
    auto* message = const_cast<uint8_t*>(messageStream_->data());
    const int oversized = openElement_->compressLength(message, bodyLength, nullptr, openIsRequest_);
    int32_t copied = 0;
    if (oversized == -1 && openElement_->lengthFormat() == InterfaceElement::LENGTH_VARIABLE) {
        frameStream_->addBlob(message, headerSize);
        storeLE32(static_cast<uint8_t*>(frameStream_->reserve(4)), static_cast<uint32_t>(bodyLength));
        copied = headerSize;
        // The true length sits between the length field and the request
        // header, so this request's reply id lies 4 bytes further on.
        if (openIsRequest_ && !replyIdOffsets_.empty())
            replyIdOffsets_.back() += 4;
    }
    frameStream_->addBlob(message + copied, messageStream_->size() - copied);
    messageStream_->reset();
    openElement_.reset();
    openIsRequest_ = false;
}

void TCPBundle::startMessage(const InterfaceElement& element, Reliability)
{
    openMessage(element);
}

void TCPBundle::startRequest(const InterfaceElement& element, ReplyMessageHandler* handler, void* arg,
                             int32_t timeoutMicros, Reliability)
{
    if (unsentPrefix_ != 0) {
        uint8_t* reserved = const_cast<uint8_t*>(frameStream_->data());
        reserved[0] = static_cast<uint8_t>(reserved[4] | 1);
        unsentPrefix_ = 0;
    }
    // Closing the open message first counts the length it may yet gain.
    closeMessage();
    const int32_t messageOffset = size();
    openMessage(element);
    uint8_t* frame = const_cast<uint8_t*>(frameStream_->data());
    if (replyIdOffsets_.empty())
        storeLE32(frame + 1, static_cast<uint32_t>(messageOffset));
    else
        storeLE32(frame + replyIdOffsets_.back() + 4, static_cast<uint32_t>(messageOffset));

    replyIdOffsets_.push_back(size());
    auto* requestHeader = static_cast<uint8_t*>(messageStream_->reserve(kRequestHeaderSize));
    storeLE32(requestHeader, kReplyIdPlaceholder);
    storeLE32(requestHeader + 4, kNoNextRequest);

    ReplyExpectation expectation;
    expectation.handler = handler;
    expectation.arg = arg;
    expectation.timeoutMicros = timeoutMicros;
    replyExpectations().push_back(expectation);
    openIsRequest_ = true;
}

void TCPBundle::startReply(int32_t replyId, Reliability)
{
    openMessage(InterfaceElement::REPLY);
    storeLE32(static_cast<uint8_t*>(messageStream_->reserve(4)), static_cast<uint32_t>(replyId));
}

void TCPBundle::doFinalise()
{
    closeMessage();
    uint8_t* frame = const_cast<uint8_t*>(frameStream_->data());
    auto& expectations = replyExpectations();
    for (size_t i = 0; i < expectations.size() && i < replyIdOffsets_.size(); ++i)
        expectations[i].replyIdLocation = frame + replyIdOffsets_[i];
}

Reason TCPBundleProcessor::dispatchMessages(BinaryIStream& payload, Channel& channel, InterfaceTable& table)
{
    const SmartPointer<Channel> keepAlive(&channel);
    const int32_t length = payload.remainingLength();
    const auto* start = static_cast<const uint8_t*>(payload.retrieve(length));
    if (start == nullptr || length < 1) {
        OV_LOGF(Logging::Level::Error, nullptr, "TCPBundleProcessor::dispatchMessages( %s ): Discarding empty bundle\n",
                channel.c_str());
        return REASON_CORRUPTED_PACKET;
    }
    const auto unsignedLength = static_cast<uint32_t>(length);
    const uint8_t flags = start[0];
    if (flags >= 2) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "TCPBundleProcessor::dispatchMessages( %s ): Discarding bundle after invalid flags: %02x\n",
                channel.c_str(), flags);
        return REASON_CORRUPTED_PACKET;
    }
    int32_t pos = 1;
    uint32_t nextRequest = kNoNextRequest;
    if (flags == 1) {
        if (length < 5) {
            OV_LOGF(Logging::Level::Error, nullptr,
                    "TCPBundleProcessor::dispatchMessages( %s ): Discarding bundle too short for its first "
                    "request offset (%d bytes)\n",
                    channel.c_str(), length);
            return REASON_CORRUPTED_PACKET;
        }
        nextRequest = loadLE32(start + 1);
        pos = 5;
        if (nextRequest > unsignedLength) {
            OV_LOGF(Logging::Level::Error, nullptr,
                    "TCPBundleProcessor::dispatchMessages( %s ): Discarding bundle after out-of-bounds first "
                    "request offset (got offset %u > %d bundle length)\n",
                    channel.c_str(), nextRequest, length);
            return REASON_CORRUPTED_PACKET;
        }
    }

    NetworkInterface& networkInterface = channel.networkInterface();
    const Address& source = channel.addr();
    const MessageDispatch dispatch("TCPBundleProcessor::dispatchMessages", table, networkInterface, source, &channel);
    while (pos < length) {
        const bool isRequest = static_cast<uint32_t>(pos) == nextRequest;
        const uint8_t id = start[pos];
        InputMessageHandler* handler = dispatch.findHandler(id);
        if (handler == nullptr)
            return REASON_NONEXISTENT_ENTRY;
        // A handler that sizes a message from its first bytes gets those the
        // bundle still holds.
        std::optional<std::span<const uint8_t>> prefix;
        if (table.element(id).lengthFormat() == InterfaceElement::LENGTH_FROM_HANDLER) {
            const int32_t prefixLength = handler->getStreamSizePrefixLength(networkInterface, source, id);
            if (prefixLength >= 1)
                prefix = std::span(start + pos + 1, static_cast<size_t>(std::min(prefixLength, length - pos - 1)));
        }
        const std::optional<InterfaceElement> resolved = dispatch.elementFor(id, *handler, prefix);
        if (!resolved)
            return REASON_CORRUPTED_PACKET;
        const InterfaceElement& element = *resolved;

        const int32_t headerSize = headerSizeOf(element);
        const bool knownWidth = element.lengthFormat() == InterfaceElement::LENGTH_FIXED ||
                                (element.lengthFormat() == InterfaceElement::LENGTH_VARIABLE &&
                                 element.lengthArg() >= 1 && element.lengthArg() <= 4);
        int32_t bodyLength = -1;
        int32_t afterHeader = pos + headerSize;
        if (knownWidth && headerSize <= length - pos) {
            bodyLength = element.expandLength(const_cast<uint8_t*>(start + pos), nullptr, isRequest);
            if (bodyLength == -1 && element.lengthFormat() == InterfaceElement::LENGTH_VARIABLE &&
                length - afterHeader >= 4) {
                bodyLength = static_cast<int32_t>(loadLE32(start + afterHeader));
                afterHeader += 4;
            }
        }
        const int32_t requestBytes = isRequest ? kRequestHeaderSize : 0;
        const int32_t remaining = length - afterHeader;
        if (bodyLength < 0 || remaining < 0 || remaining - requestBytes < bodyLength) {
            OV_LOGF(Logging::Level::Error, nullptr,
                    "TCPBundleProcessor::dispatchMessages( %s ): Discarding rest of bundle since chain too short for "
                    "data of message ID %hu length %d (have %d bytes)\n",
                    channel.c_str(), static_cast<unsigned short>(id), bodyLength, remaining < 0 ? 0 : remaining);
            return REASON_CORRUPTED_PACKET;
        }

        MessageHeader header;
        header.id = id;
        header.length = bodyLength;
        header.element = &element;
        header.networkInterface = &networkInterface;
        bool stop = false;
        header.stopDispatch = &stop;
        pos = afterHeader;
        if (isRequest) {
            header.replyId = static_cast<int32_t>(loadLE32(start + pos));
            const uint32_t next = loadLE32(start + pos + 4);
            pos += kRequestHeaderSize;
            if (next != kNoNextRequest && next > unsignedLength) {
                OV_LOGF(Logging::Level::Error, nullptr,
                        "TCPBundleProcessor::dispatchMessages( %s ): Discarding rest of bundle due to out-of-bounds "
                        "next request offset (got offset %u > %d byte bundle length)\n",
                        channel.c_str(), next, length);
                return REASON_CORRUPTED_PACKET;
            }
            nextRequest = next;
        }

        MemoryIStream body(start + pos, bodyLength);
        dispatch.deliver(*handler, header, body, element);
        // Whatever the handler left unread is skipped, of a reply too.
        body.finish();
        pos += bodyLength;
        if (stop)
            return REASON_SUCCESS;
    }
    return REASON_SUCCESS;
}

} // namespace OV::Mercury
