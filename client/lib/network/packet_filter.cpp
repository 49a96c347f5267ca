#include "network/packet_filter.h"

#include "network/packet_receiver.h"
#include "network/packet_sender.h"

namespace OV::Mercury {

Reason PacketFilter::send(PacketSender& sender, const Address& address, Packet* packet)
{
    return sender.basicSendWithRetries(address, packet);
}

Reason PacketFilter::recv(PacketReceiver& receiver, const Address& address, PacketPtr packet, ReceivingStats* stats)
{
    return receiver.processFilteredPacket(address, std::move(packet), stats);
}

} // namespace OV::Mercury
