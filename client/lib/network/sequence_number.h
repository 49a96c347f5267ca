#pragma once

#include <cstdint>

namespace OV::Mercury {

// 31-bit packet sequence numbers, compared by the half-range rule.
using SeqNum = uint32_t;

inline constexpr SeqNum SEQ_MASK = 0x7FFFFFFF;
inline constexpr SeqNum SEQ_NONE = 0x80000000;

constexpr SeqNum seqMask(SeqNum seq)
{
    return seq & SEQ_MASK;
}

// a lies before b.
constexpr bool seqLessThan(SeqNum a, SeqNum b)
{
    return ((a - b) & SEQ_MASK) > 0x40000000;
}

} // namespace OV::Mercury
