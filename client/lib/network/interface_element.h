#pragma once

#include <cstdint>
#include <vector>

#include "network/packet.h"

namespace OV::Mercury {

class UDPBundle;
class NetworkInterface;
template <class>
class InputMessageHandlerT;
using InputMessageHandler = InputMessageHandlerT<NetworkInterface>;

// A position in a packet chain that steps from one packet's message bytes
// to the first message byte (offset 2) of the next.
class BundleDataPos {
public:
    BundleDataPos(Packet* packet, uint8_t* at) : packet_(packet), at_(at) {}

    // False, with a log line, when the chain runs out.
    bool advance(int32_t n);
    Packet* packet() const { return packet_; }
    uint8_t* at() const { return at_; }

private:
    Packet* packet_;
    uint8_t* at_;
};

// One message kind of an interface: its id, how its length is coded and
// its name. BUNDLES.md describes the codings.
class InterfaceElement {
public:
    enum LengthFormat : int8_t {
        LENGTH_FIXED = 0,
        LENGTH_VARIABLE = 1,
        LENGTH_FROM_HANDLER = 2,
        LENGTH_NONE = 3,
    };

    static const InterfaceElement REPLY;

    constexpr InterfaceElement() = default;
    constexpr InterfaceElement(const char* name, uint8_t id, LengthFormat format, int32_t lengthArg,
                               InputMessageHandler* handler = nullptr)
        : id_(id), lengthFormat_(format), lengthArg_(lengthArg), name_(name), handler_(handler)
    {
    }

    uint8_t id() const { return id_; }
    void id(uint8_t id) { id_ = id; }
    LengthFormat lengthFormat() const { return lengthFormat_; }
    int32_t lengthArg() const { return lengthArg_; }
    const char* name() const { return name_; }
    InputMessageHandler* handler() const { return handler_; }
    void handler(InputMessageHandler* handler) { handler_ = handler; }

    // Bytes of the id and length field; -1 for a format without one.
    int32_t headerSize() const;
    // A variable length that does not fit its field: the special form.
    bool needsSpecialForm(int32_t length) const;

    // Writes the length of the message whose id byte is at header. Without a
    // bundle an oversized length is left all 0xFF and -1 returned.
    int compressLength(uint8_t* header, int32_t length, UDPBundle* bundle, bool isRequest) const;
    // The body length of the message at header, or -1. packet holds the
    // header; without one the special form cannot be read.
    int32_t expandLength(uint8_t* header, Packet* packet, bool isRequest) const;
    bool specialCompressLength(uint8_t* header, int32_t length, Packet* firstPacket, bool isRequest) const;
    int32_t specialExpandLength(uint8_t* header, Packet* packet, bool isRequest) const;

    // "name/id", in a static buffer the next call overwrites.
    const char* c_str() const;

private:
    uint8_t id_ = 0;
    LengthFormat lengthFormat_ = LENGTH_NONE;
    int32_t lengthArg_ = 0;
    const char* name_ = "";
    InputMessageHandler* handler_ = nullptr;
};

// The elements of one interface, the id of each being its index.
class InterfaceElements {
public:
    uint8_t add(InterfaceElement element);
    // Appends copies of the last element for ids from the current count up
    // to count + (254 - count) / portion; returns the last id.
    uint8_t addRange(const InterfaceElement& element, int portion);
    const std::vector<InterfaceElement>& elements() const { return elements_; }

private:
    std::vector<InterfaceElement> elements_;
};

} // namespace OV::Mercury
