// Random datagrams through an interface's whole receive path: the channel's
// filter (plain or enciphered), the incoming checks, piggybacks, the receive
// window, fragment reassembly and message dispatch. The input is cut into up
// to eight datagrams (each after a one-byte length and a byte choosing its
// source), received in turn by one interface, so that windows and fragmented
// bundles carry state from one datagram to the next.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cstdmf/binary_istream.h"
#include "network/encryption_filter.h"
#include "network/input_message_handler.h"
#include "network/interface_element.h"
#include "network/network_interface.h"
#include "network/packet_receiver.h"
#include "network/symmetric_block_cipher.h"
#include "network/udp_channel.h"

namespace {

using namespace OV::Mercury;

class Reader final : public InputMessageHandler {
public:
    void handleMessage(const Address&, MessageHeader& header, BinaryIStream& data) override
    {
        data.retrieve(header.length);
    }
};

class Sized final : public InputMessageHandler {
public:
    void handleMessage(const Address&, MessageHeader& header, BinaryIStream& data) override
    {
        data.retrieve(header.length);
    }
    int32_t getStreamSizePrefixLength(NetworkInterface&, const Address&, uint8_t) override { return 1; }
    int32_t getMessageStreamSize(NetworkInterface&, const Address&, uint8_t, BinaryIStream& prefix) override
    {
        const auto* size = static_cast<const uint8_t*>(prefix.retrieve(1));
        return size[0] == 0xFF ? kNoStreamSize : size[0] < 0x80 ? size[0] : -1 - (size[0] & 1);
    }
};

const Address kChannelPeer = Address::ipv4(127, 0, 0, 1, 20000);
const Address kStranger = Address::ipv4(127, 0, 0, 1, 20001);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static Reader reader;
    static Sized sized;
    static const BlockCipherPtr cipher = SymmetricBlockCipher::create(std::string("fuzzing key"));

    NetworkInterface networkInterface(nullptr);
    InterfaceTable& table = networkInterface.interfaceTable();
    table.serve(InterfaceElement("fixed0", 0, InterfaceElement::LENGTH_FIXED, 0), 0, &reader);
    table.serve(InterfaceElement("fixed5", 1, InterfaceElement::LENGTH_FIXED, 5), 1, &reader);
    table.serve(InterfaceElement("width1", 2, InterfaceElement::LENGTH_VARIABLE, 1), 2, &reader);
    table.serve(InterfaceElement("width2", 3, InterfaceElement::LENGTH_VARIABLE, 2), 3, &reader);
    table.serve(InterfaceElement("width3", 4, InterfaceElement::LENGTH_VARIABLE, 3), 4, &reader);
    table.serve(InterfaceElement("width4", 5, InterfaceElement::LENGTH_VARIABLE, 4), 5, &reader);
    table.serve(InterfaceElement("sized", 6, InterfaceElement::LENGTH_FROM_HANDLER, 0), 6, &sized);

    UDPChannelPtr channel(new UDPChannel(networkInterface, kChannelPeer, UDPChannel::EXTERNAL));
    if (data[0] & 1)
        channel->setEncryption(cipher);
    PacketReceiver& receiver = networkInterface.packetReceiver();

    size_t at = 1;
    for (int datagram = 0; datagram < 8 && at + 2 <= size; ++datagram) {
        const size_t length = data[at];
        const Address& source = (data[at + 1] & 1) != 0 ? kStranger : kChannelPeer;
        at += 2;
        const size_t take = length < size - at ? length : size - at;
        PacketPtr packet(new Packet);
        std::memcpy(packet->data(), data + at, take);
        packet->msgEndOffset = static_cast<int32_t>(take);
        at += take;
        receiver.processPacket(source, packet, &receiver.stats());
    }
    if (!channel->isDestroyed())
        channel->Channel::destroy();
    return 0;
}
