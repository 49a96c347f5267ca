#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "network/sequence_number.h"

namespace OV::Mercury {

// Slots indexed by sequence number modulo a power-of-two size, so that
// every lookup is one index. It grows by doubling and never shrinks.
template <class T>
class CircularArray {
public:
    explicit CircularArray(uint32_t size) : slots_(size) {}

    uint32_t size() const { return static_cast<uint32_t>(slots_.size()); }
    T& operator[](SeqNum seq) { return slots_[seq & mask()]; }
    const T& operator[](SeqNum seq) const { return slots_[seq & mask()]; }

    // Doubles the size, moving the count entries from first onwards to
    // their slots under the new size.
    void doubleSize(SeqNum first, uint32_t count)
    {
        std::vector<T> grown(slots_.size() * 2);
        const uint32_t grownMask = static_cast<uint32_t>(grown.size()) - 1;
        for (uint32_t i = 0; i < count; ++i) {
            const SeqNum seq = seqMask(first + i);
            grown[seq & grownMask] = std::move(slots_[seq & mask()]);
        }
        slots_.swap(grown);
    }

private:
    uint32_t mask() const { return size() - 1; }

    std::vector<T> slots_;
};

} // namespace OV::Mercury
