#pragma once

#include <cstdint>
#include <string_view>

// MurmurHash3, x86 32-bit variant, seed 0: the checksum of packed files and
// the 32-bit id of a text (StringID).
namespace Murmur3Hasher {

// The length enters the finalisation as its low 32 bits.
uint32_t hashBytes(const void* data, uint64_t length);

inline uint32_t hashText(std::string_view text)
{
    return hashBytes(text.data(), text.size());
}

} // namespace Murmur3Hasher

// The 32-bit id of a text.
using StringID = uint32_t;
