#pragma once

#include <cstdint>
#include <memory>

#include "network/interface_element.h"
#include "network/message_header.h"
#include "network/packet.h"
#include "network/reason.h"

namespace OV::Mercury {

class Address;
class InterfaceTable;
class NetworkInterface;
class ReceivingStats;
class UDPChannel;

// Reads the messages of one received bundle, a packet or a chain of them.
class UDPBundleProcessor {
public:
    // Walks the message headers across a packet chain, expands their
    // lengths, tells requests by the packets' request offsets, and presents
    // each body as one block. Every length is checked against the bytes the
    // chain holds before it is used.
    class iterator {
    public:
        explicit iterator(Packet* first);
        iterator(const iterator& other);
        iterator& operator=(const iterator&) = delete;
        ~iterator();

        bool atEnd() const { return packet_ == nullptr; }
        uint8_t id() const { return packet_->data()[offset_]; }
        // Reads the current message's header with element; false (logged)
        // when the header or the body does not fit the chain.
        bool unpack(const InterfaceElement& element);
        const MessageHeader& header() const { return header_; }
        MessageHeader& header() { return header_; }
        // The body, dataLength bytes, in place or gathered; null when the
        // chain ends first.
        const uint8_t* data();
        int32_t dataLength() const { return dataLength_; }
        // Puts a special-form length back as it was sent.
        void finishMessage();
        void advance();

    private:
        Packet* packet_;
        bool isUnpacked_ = false;
        bool isRequest_ = false;
        uint16_t bodyEnd_ = 0;
        uint16_t offset_ = Packet::HEADER_SIZE;
        uint16_t dataOffset_ = 0;
        int32_t dataLength_ = 0;
        std::unique_ptr<uint8_t[]> tempBuffer_;
        uint16_t nextRequestOffset_ = 0;
        MessageHeader header_;
        InterfaceElement currentElement_;
    };

    explicit UDPBundleProcessor(Packet* first) : first_(first) {}
    iterator begin() const { return iterator(first_); }

    // Hands each message, in order, to the handler the table names for its
    // id. The first message that cannot be read ends the bundle.
    Reason dispatchMessages(InterfaceTable& table, const Address& source, UDPChannel* channel,
                            NetworkInterface& networkInterface, ReceivingStats* stats);

private:
    Packet* first_;
};

} // namespace OV::Mercury
