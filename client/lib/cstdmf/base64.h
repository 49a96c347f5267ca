#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Base64 with the standard alphabet and '=' padding (RFC 4648), without line
// breaks.
namespace Base64 {

// 4 * ceil(size / 3) characters.
std::string encode(const void* data, size_t size);

// Decodes into `destination`; returns the number of bytes written, or -1.
// The destination must be at least as long as the encoded text (not just the
// decoded bytes); a shorter one is logged and refused before anything is
// written. Input with a byte outside the alphabet, '=' among the first two
// characters of a group, or a single character left over is refused with -1;
// an unpadded final group of two or three characters is decoded. Decoding
// stops after the first group that ends with '='.
int32_t decode(std::string_view encoded, char* destination, size_t destinationSize);

// Decodes into `out`. Input whose length is not a multiple of 4 gives false
// and leaves `out` untouched; any byte outside the alphabet gives false with
// the bytes decoded before it in `out`. Anything after a group that ends
// with '=' is ignored.
bool decodeToString(std::string_view encoded, std::string& out);

} // namespace Base64
