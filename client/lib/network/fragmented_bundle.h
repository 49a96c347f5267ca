#pragma once

#include <cstdint>
#include <functional>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"
#include "network/packet.h"

namespace OV::Mercury {

// The packets of one fragmented bundle received so far, chained in
// sequence order until every packet of its range has arrived.
class FragmentedBundle final : public SafeReferenceCountBase<> {
public:
    static constexpr double kStaleSeconds = 10.0;

    explicit FragmentedBundle(PacketPtr first);
    ~FragmentedBundle() override;
    FragmentedBundle(const FragmentedBundle&) = delete;
    FragmentedBundle& operator=(const FragmentedBundle&) = delete;

    // Adds a packet of the bundle in its place; a duplicate, or an
    // unreliable packet of another range, is dropped. False: the packet
    // is corrupt (a reliable packet of another range). `name` gives the
    // sender's name, asked for only when a line is written.
    bool addPacket(const PacketPtr& packet, const std::function<const char*()>& name);
    bool isStale() const;
    bool isComplete() const { return remaining_ == 0; }

    SeqNum lastFragment() const { return lastFragment_; }
    int32_t remaining() const { return remaining_; }
    uint64_t lastTouchedTime() const { return lastTouchedTime_; }
    int32_t numPackets() const;
    // Hands the chain over; the bundle keeps nothing.
    PacketPtr takeChain() { return std::move(chain_); }

private:
    SeqNum lastFragment_;
    int32_t remaining_;
    uint64_t lastTouchedTime_;
    PacketPtr chain_;
};

using FragmentedBundlePtr = SmartPointer<FragmentedBundle>;

// Releases a packet chain one packet at a time, so that a long chain does
// not recurse through the packets' destructors.
void releaseChain(PacketPtr& chain);

} // namespace OV::Mercury
