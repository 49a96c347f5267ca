#pragma once

#include <array>
#include <cstdint>
#include <string>

// Digests are computed with OpenSSL's MD5 by their users; this is the value
// they keep and the text form that logs and comparisons print.
namespace MD5 {

struct Digest {
    // The bytes in the order the MD5 finalisation produces them (RFC 1321).
    std::array<uint8_t, 16> bytes{};

    // 32 upper-case hexadecimal characters, high nibble first.
    std::string toHex() const;

    friend bool operator==(const Digest&, const Digest&) = default;
};

} // namespace MD5
