#pragma once

// A walk over the opcodes of a pickle (protocols 0 to 2) that looks at the
// arguments the unpickler would otherwise parse at a cost far beyond their
// size: decimal text integers, whose conversion takes time quadratic in
// their digits.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Script::pickle_scan {

// How an opcode's argument is laid out after it.
enum class Argument : uint8_t {
    none,
    fixed1, // the fixed sizes in order: 1, 2, 4 and 8 bytes
    fixed2,
    fixed4,
    fixed8,
    counted1, // a length byte, then that many bytes
    counted4, // a 4-byte little-endian length, then that many bytes
    line,     // bytes up to and with a line feed
    twoLines,
    unknown, // not an opcode: the unpickler stops there
};

Argument argumentOf(uint8_t opcode);

// Text integers longer than this are refused; the conversion of the
// longest takes well under a millisecond.
inline constexpr size_t kMaxTextIntegerDigits = 4300;

// False when a text integer before the pickle's end (its STOP opcode, an
// unknown opcode, or the end of the bytes) has more digits than maxDigits.
// Anything else malformed is left for the unpickler to refuse.
bool textIntegersWithin(std::string_view pickle, size_t maxDigits = kMaxTextIntegerDigits);

} // namespace Script::pickle_scan
