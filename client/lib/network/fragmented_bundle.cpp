#include "network/fragmented_bundle.h"

#include "cstdmf/log.h"
#include "network/timestamp.h"

namespace OV::Mercury {

void releaseChain(PacketPtr& chain)
{
    PacketPtr packet = std::move(chain);
    while (packet)
        packet = std::move(packet->next);
}

FragmentedBundle::FragmentedBundle(PacketPtr first)
    : lastFragment_(first->fragEnd), remaining_(static_cast<int32_t>(first->fragEnd - first->fragBegin)),
      lastTouchedTime_(EventTimeStampProvider::getEventTimestamp()), chain_(std::move(first))
{
}

FragmentedBundle::~FragmentedBundle()
{
    releaseChain(chain_);
}

bool FragmentedBundle::isStale() const
{
    const uint64_t now = EventTimeStampProvider::getEventTimestamp();
    return static_cast<double>(now - lastTouchedTime_) * secondsPerStamp() > kStaleSeconds;
}

int32_t FragmentedBundle::numPackets() const
{
    int32_t count = 0;
    for (const Packet* packet = chain_.get(); packet != nullptr; packet = packet->next.get())
        ++count;
    return count;
}

bool FragmentedBundle::addPacket(const PacketPtr& packet, const std::function<const char*()>& name)
{
    const Packet& first = *chain_;
    if (packet->fragBegin != first.fragBegin || packet->fragEnd != first.fragEnd) {
        if (packet->hasFlags(Packet::FLAG_IS_RELIABLE)) {
            OV_LOGF(Logging::Level::Info, nullptr,
                    "FragmentedBundle::addPacket( %s ): Mangled fragment footers on packet #%u, got [%u,%u], "
                    "expecting [%u,%u]\n",
                    name(), packet->seq, packet->fragBegin, packet->fragEnd, first.fragBegin, first.fragEnd);
            return false;
        }
        OV_LOGF(Logging::Level::Info, nullptr,
                "FragmentedBundle::addPacket( %s ): Discarding unreliable fragment #%u (#%u,#%u) while waiting for "
                "reliable chain (#%u,#%u) to complete\n",
                name(), packet->seq, packet->fragBegin, packet->fragEnd, first.fragBegin, first.fragEnd);
        return true;
    }
    lastTouchedTime_ = EventTimeStampProvider::getEventTimestamp();

    PacketPtr* link = &chain_;
    while (*link) {
        if ((*link)->seq == packet->seq) {
            OV_LOGF(Logging::Level::Info, nullptr,
                    "FragmentedBundle::addPacket( %s ): Discarding duplicate fragment #%u\n", name(), packet->seq);
            return true;
        }
        if (seqLessThan(packet->seq, (*link)->seq))
            break;
        link = &(*link)->next;
    }
    packet->next = std::move(*link);
    *link = packet;
    --remaining_;
    return true;
}

} // namespace OV::Mercury
