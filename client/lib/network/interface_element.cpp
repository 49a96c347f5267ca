#include "network/interface_element.h"

#include <cstdio>
#include <limits>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "network/traffic_stats.h"
#include "network/udp_bundle.h"

namespace OV::Mercury {

const InterfaceElement InterfaceElement::REPLY("Reply", 255, InterfaceElement::LENGTH_VARIABLE, 4);

namespace {

constexpr int32_t kRequestHeaderSize = 6;

// The value that marks the special form in a field of the given width.
int64_t allOnes(int32_t width)
{
    return (int64_t(1) << (8 * width)) - 1;
}

} // namespace

bool BundleDataPos::advance(int32_t n)
{
    if (packet_ == nullptr || at_ == nullptr || n < 0)
        return false;
    for (;;) {
        uint8_t* end = packet_->data() + packet_->msgEndOffset;
        if (n < end - at_) {
            at_ += n;
            return true;
        }
        if (!packet_->next) {
            OV_LOGF(Logging::Level::Error, "Network", "BundleDataPos::advance: Ran out of packets.\n");
            return false;
        }
        n -= static_cast<int32_t>(end - at_);
        packet_ = packet_->next.get();
        at_ = packet_->data() + Packet::HEADER_SIZE;
    }
}

int32_t InterfaceElement::headerSize() const
{
    if (lengthFormat_ == LENGTH_FIXED)
        return 1;
    if (lengthFormat_ == LENGTH_VARIABLE)
        return 1 + lengthArg_;
    return -1;
}

bool InterfaceElement::needsSpecialForm(int32_t length) const
{
    return lengthFormat_ == LENGTH_VARIABLE && lengthArg_ >= 1 && lengthArg_ <= 3 && length >= allOnes(lengthArg_);
}

const char* InterfaceElement::c_str() const
{
    thread_local char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s/%d", name_, id_);
    return buffer;
}

int InterfaceElement::compressLength(uint8_t* header, int32_t length, UDPBundle* bundle, bool isRequest) const
{
    if (bundle != nullptr)
        countSentMessage(bundle->channel(), id_, length);

    if (lengthFormat_ == LENGTH_FIXED) {
        if (length != lengthArg_)
            CRITICAL_MSG(
                "Mercury::InterfaceElement::compressLength( %s ): Fixed length message has wrong length (%d "
                "instead of %d)\n",
                c_str(), length, lengthArg_);
        return 0;
    }
    if (lengthFormat_ != LENGTH_VARIABLE) {
        OV_LOGF(Logging::Level::Error, "Network",
                "Mercury::InterfaceElement::compressLength( %s ): Unrecognised length format %d\n", c_str(),
                lengthFormat_);
        return -1;
    }
    if (length < 0) {
        OV_LOGF(Logging::Level::Error, "Network",
                "Mercury::InterfaceElement::compressLength( %s ): Possible overflow in length (%d bytes) for variable "
                "length message\n",
                c_str(), length);
        return -1;
    }
    if (lengthArg_ < 1 || lengthArg_ > 4)
        CRITICAL_MSG("InterfaceElement::compressLength( %s ): Unsupported variable length width: %d\n", c_str(),
                     lengthArg_);

    uint8_t* field = header + 1;
    if (lengthArg_ == 4 || length < allOnes(lengthArg_)) {
        for (int32_t i = 0; i < lengthArg_; ++i)
            field[i] = static_cast<uint8_t>(static_cast<uint32_t>(length) >> (8 * i));
        return 0;
    }
    for (int32_t i = 0; i < lengthArg_; ++i)
        field[i] = 0xFF;
    if (bundle == nullptr)
        return -1;
    bundle->reserve(4);
    return specialCompressLength(header, length, bundle->firstPacket(), isRequest) ? 0 : -1;
}

int32_t InterfaceElement::expandLength(uint8_t* header, Packet* packet, bool isRequest) const
{
    if (lengthFormat_ == LENGTH_FIXED)
        return lengthArg_;
    if (lengthFormat_ != LENGTH_VARIABLE) {
        OV_LOGF(Logging::Level::Error, "Network",
                "Mercury::InterfaceElement::expandLength( %s ): unrecognised length format %d\n", c_str(),
                lengthFormat_);
        return -1;
    }
    if (lengthArg_ > 4)
        CRITICAL_MSG("InterfaceElement::expandLength( %s ): Unhandled variable message length: %d\n", c_str(),
                     lengthArg_);
    if (lengthArg_ < 1) {
        OV_LOGF(Logging::Level::Error, "Network",
                "Mercury::InterfaceElement::expandLength( %s ): unrecognised length format %d\n", c_str(),
                lengthFormat_);
        return -1;
    }

    uint32_t value = 0;
    for (int32_t i = 0; i < lengthArg_; ++i)
        value |= uint32_t(header[1 + i]) << (8 * i);
    const auto length = static_cast<int32_t>(value);
    if (length < 0) {
        OV_LOGF(Logging::Level::Error, "Network",
                "Mercury::InterfaceElement::expandLength( %s ): Overflow in calculating length of variable message!\n",
                c_str());
        return -1;
    }
    if (lengthArg_ == 4 || length < allOnes(lengthArg_))
        return length;
    return packet != nullptr ? specialExpandLength(header, packet, isRequest) : -1;
}

bool InterfaceElement::specialCompressLength(uint8_t* header, int32_t length, Packet* firstPacket, bool isRequest) const
{
    Packet* packet = firstPacket;
    while (packet != nullptr &&
           !(header >= packet->data() + Packet::HEADER_SIZE && header < packet->data() + packet->msgEndOffset))
        packet = packet->next.get();
    if (packet == nullptr) {
        OV_LOGF(Logging::Level::Error, "Network",
                "InterfaceElement::specialCompressLength( %s ): data not in any packets\n", c_str());
        return false;
    }

    BundleDataPos body(packet, header);
    if (!body.advance(lengthArg_ + 1 + (isRequest ? kRequestHeaderSize : 0))) {
        OV_LOGF(Logging::Level::Error, "Network",
                "InterfaceElement::specialCompressLength( %s ): length compressing failed.\n", c_str());
        return false;
    }
    BundleDataPos tail = body;
    const bool tailFound = tail.advance(length);
    BundleDataPos tailEnd = tail;
    if (!tailFound || !tailEnd.advance(3)) {
        OV_LOGF(Logging::Level::Error, "Network",
                "InterfaceElement::specialCompressLength( %s ): tail not in packets.\n", c_str());
        return false;
    }
    auto remaining = static_cast<uint32_t>(length);
    for (int i = 0; i < 4; ++i) {
        *tail.at() = *body.at();
        *body.at() = static_cast<uint8_t>(remaining);
        remaining >>= 8;
        if (i < 3 && (!body.advance(1) || !tail.advance(1))) {
            OV_LOGF(Logging::Level::Error, "Network",
                    "InterfaceElement::specialCompressLength( %s ): length compressing failed.\n", c_str());
            return false;
        }
    }
    return true;
}

int32_t InterfaceElement::specialExpandLength(uint8_t* header, Packet* packet, bool isRequest) const
{
    BundleDataPos body(packet, header);
    if (!body.advance(lengthArg_ + 1 + (isRequest ? kRequestHeaderSize : 0))) {
        OV_LOGF(Logging::Level::Error, "Network", "InterfaceElement::specialExpandLength( %s ): Ran out of packets.\n",
                c_str());
        return -1;
    }

    uint32_t value = 0;
    BundleDataPos reader = body;
    for (int i = 0; i < 4; ++i) {
        value |= uint32_t(*reader.at()) << (8 * i);
        if (i < 3 && !reader.advance(1)) {
            OV_LOGF(Logging::Level::Error, "Network",
                    "InterfaceElement::specialExpandLength( %s ): Ran out of packets.\n", c_str());
            return -1;
        }
    }
    // A sender uses this form only for lengths its field cannot hold; a
    // smaller or negative one is corrupt.
    if (value > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) || value < allOnes(lengthArg_)) {
        OV_LOGF(Logging::Level::Error, "Network", "InterfaceElement::specialExpandLength( %s ): Invalid length %u.\n",
                c_str(), value);
        return -1;
    }
    const auto length = static_cast<int32_t>(value);

    BundleDataPos tail = body;
    if (!tail.advance(length)) {
        OV_LOGF(Logging::Level::Error, "Network", "InterfaceElement::specialExpandLength( %s ): Could not find tail.\n",
                c_str());
        return -1;
    }
    BundleDataPos tailEnd = tail;
    if (!tailEnd.advance(3)) {
        OV_LOGF(Logging::Level::Error, "Network", "InterfaceElement::specialExpandLength( %s ): Ran out of tail.\n",
                c_str());
        return -1;
    }
    for (int i = 0; i < 4; ++i) {
        *body.at() = *tail.at();
        if (i < 3 && (!body.advance(1) || !tail.advance(1))) {
            OV_LOGF(Logging::Level::Error, "Network",
                    "InterfaceElement::specialExpandLength( %s ):  length expanding failed.\n", c_str());
            return -1;
        }
    }
    return length;
}

uint8_t InterfaceElements::add(InterfaceElement element)
{
    element.id(static_cast<uint8_t>(elements_.size()));
    elements_.push_back(element);
    return element.id();
}

uint8_t InterfaceElements::addRange(const InterfaceElement& element, int portion)
{
    const int start = static_cast<int>(elements_.size());
    const int last = start + (254 - start) / (portion < 1 ? 1 : portion);
    for (int id = start; id <= last; ++id) {
        InterfaceElement copy = element;
        copy.id(static_cast<uint8_t>(id));
        elements_.push_back(copy);
    }
    return static_cast<uint8_t>(last);
}

} // namespace OV::Mercury
