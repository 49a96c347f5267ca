// Random datagrams through the footer stripping of a received packet:
// checksum, piggybacks (each one stripped the same way in turn), channel
// timestamp, fragment range.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "network/packet.h"

namespace {

using OV::Mercury::Packet;
using OV::Mercury::PacketPtr;

void strip(Packet& packet, int depth);

class Visitor final : public OV::Mercury::PacketVisitor {
public:
    explicit Visitor(int depth) : depth_(depth) {}
    bool onPacket(PacketPtr packet) override
    {
        if (packet->msgEndOffset >= Packet::MIN_SIZE && depth_ < 4)
            strip(*packet, depth_ + 1);
        return true;
    }

private:
    int depth_;
};

void strip(Packet& packet, int depth)
{
    if (!packet.hasValidFlags() || !packet.validateChecksum())
        return;
    Visitor visitor(depth);
    if (!packet.processPiggybackPackets(visitor) || !packet.stripChannelTimestamp())
        return;
    if (packet.hasFlags(Packet::FLAG_HAS_SEQUENCE_NUMBER) && !packet.stripFooter(packet.seq))
        return;
    if (packet.hasFlags(Packet::FLAG_IS_FRAGMENT))
        packet.stripFragInfo();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < static_cast<size_t>(Packet::MIN_SIZE) || size > static_cast<size_t>(Packet::MAX_SIZE))
        return 0;
    PacketPtr packet(new Packet);
    std::memcpy(packet->data(), data, size);
    packet->msgEndOffset = static_cast<int32_t>(size);
    strip(*packet, 0);
    return 0;
}
