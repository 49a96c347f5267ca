#pragma once

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"
#include "network/packet.h"
#include "network/reason.h"

namespace OV::Mercury {

class Address;
class PacketReceiver;
class PacketSender;
class ReceivingStats;

// Sits between a channel and its socket: every outgoing packet of the
// channel is sent through it and every incoming one received through it.
// This base passes packets through unchanged.
class PacketFilter : public SafeReferenceCountBase<> {
public:
    virtual Reason send(PacketSender& sender, const Address& address, Packet* packet);
    virtual Reason recv(PacketReceiver& receiver, const Address& address, PacketPtr packet, ReceivingStats* stats);
    // Bytes the filter may append to a packet; bundles keep them free.
    virtual int maxSpareSize() const { return 0; }
};

using PacketFilterPtr = SmartPointer<PacketFilter>;

} // namespace OV::Mercury
