#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The engine's 128-bit id. All zero is the empty id.
struct UniqueID {
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
    uint32_t d = 0;

    // Four fields of eight upper-case hexadecimal digits joined by '.'.
    std::string toString() const;

    // Reads the leading hexadecimal digits of each of the first four
    // '.'-separated pieces; anything after the digits of a piece, and any piece
    // after the fourth, is not examined. Fields are stored as they are read, so
    // a failed parse may leave the first fields of `out` changed: parse into a
    // temporary.
    static bool fromString(std::string_view text, UniqueID& out);

    bool isEmpty() const { return (a | b | c | d) == 0; }

    friend bool operator==(const UniqueID&, const UniqueID&) = default;
};
