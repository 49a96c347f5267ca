#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "network/input_message_handler.h"
#include "network/interface_element.h"

class MemoryIStream;

namespace OV::Mercury {

class Address;
class Channel;
class InterfaceTable;
class NetworkInterface;
struct MessageHeader;

// What the UDP and the TCP bundle processors do alike for each message of a
// bundle: find its handler, settle the length of a message whose handler
// decides it, and hand the message over. Each step logs its failure as the
// calling processor (`who`) and tells the caller to discard the bundle.
class MessageDispatch {
public:
    MessageDispatch(const char* who, InterfaceTable& table, NetworkInterface& networkInterface, const Address& source,
                    const Channel* channel)
        : who_(who), table_(table), networkInterface_(networkInterface), source_(source), channel_(channel)
    {
    }

    // The handler of message `id`; null (logged) when the table has none.
    InputMessageHandler* findHandler(uint8_t id) const;

    // The element that reads message `id`: the table's own, or, for a length
    // the handler decides, one with the length the handler gives, asked with
    // the message's first bytes when the handler wants some (`prefix`).
    // Nothing (logged) when the handler cannot tell.
    std::optional<InterfaceElement> elementFor(uint8_t id, InputMessageHandler& handler,
                                               std::optional<std::span<const uint8_t>> prefix) const;

    // Hands the message to its handler and reports the bytes the handler
    // left unread; those of a message other than a reply are skipped.
    void deliver(InputMessageHandler& handler, MessageHeader& header, MemoryIStream& body,
                 const InterfaceElement& element) const;

    // The channel's or else the source's text, taken anew for each line:
    // address texts live in buffers that later calls reuse.
    const char* name() const;

private:
    const char* who_;
    InterfaceTable& table_;
    NetworkInterface& networkInterface_;
    const Address& source_;
    const Channel* channel_;
};

} // namespace OV::Mercury
