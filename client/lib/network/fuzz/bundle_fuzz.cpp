// Random bundles through the message reader: the input is cut into a chain
// of up to four packets, each with a first request offset, and every message
// is unpacked, its body gathered and its length put back, as the receiver
// does. The elements cover every length coding.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "network/interface_element.h"
#include "network/udp_bundle_processor.h"

namespace {

using OV::Mercury::InterfaceElement;
using OV::Mercury::Packet;
using OV::Mercury::PacketPtr;

const InterfaceElement& elementFor(uint8_t id)
{
    static const InterfaceElement elements[] = {
        InterfaceElement("fixed0", 0, InterfaceElement::LENGTH_FIXED, 0),
        InterfaceElement("fixed5", 0, InterfaceElement::LENGTH_FIXED, 5),
        InterfaceElement("fixed300", 0, InterfaceElement::LENGTH_FIXED, 300),
        InterfaceElement("width1", 0, InterfaceElement::LENGTH_VARIABLE, 1),
        InterfaceElement("width2", 0, InterfaceElement::LENGTH_VARIABLE, 2),
        InterfaceElement("width3", 0, InterfaceElement::LENGTH_VARIABLE, 3),
        InterfaceElement("width4", 0, InterfaceElement::LENGTH_VARIABLE, 4),
        InterfaceElement::REPLY,
    };
    return id == 255 ? elements[7] : elements[id % 7];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t packets = 1 + data[0] % 4;
    ++data;
    --size;

    PacketPtr first;
    Packet* last = nullptr;
    for (size_t i = 0; i < packets && size >= 3; ++i) {
        // Each packet: its first request offset, then its length, then bytes.
        const uint16_t firstRequestOffset = data[0];
        const size_t wanted = data[1] | (size_t(data[2] & 0x07) << 8);
        data += 3;
        size -= 3;
        const size_t length = wanted < size ? wanted : size;
        if (length + Packet::HEADER_SIZE > static_cast<size_t>(Packet::MAX_SIZE))
            break;
        PacketPtr packet(new Packet);
        packet->setFlags(0);
        std::memcpy(packet->data() + Packet::HEADER_SIZE, data, length);
        packet->msgEndOffset = static_cast<int32_t>(length) + Packet::HEADER_SIZE;
        packet->firstRequestOffset = firstRequestOffset;
        data += length;
        size -= length;
        if (last == nullptr)
            first = packet;
        else
            last->next = packet;
        last = packet.get();
    }
    if (!first)
        return 0;

    for (OV::Mercury::UDPBundleProcessor::iterator it(first.get()); !it.atEnd(); it.advance()) {
        if (!it.unpack(elementFor(it.id())))
            break;
        const uint8_t* body = it.data();
        if (body == nullptr)
            break;
        // Touch every byte handed out, so a body pointing past its packet shows.
        volatile uint8_t sum = 0;
        for (int32_t i = 0; i < it.header().length; ++i)
            sum = static_cast<uint8_t>(sum + body[i]);
        it.finishMessage();
    }
    return 0;
}
