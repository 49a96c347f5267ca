#pragma once

#include <cstddef>
#include <string_view>

// UTF-8 <-> UTF-16 conversion with the behaviour of the platform converters
// the rest of the program was written against: invalid input is never an
// error, each ill-formed sequence (maximal subpart) becomes U+FFFD, and
// lengths are counted in units of the output (UTF-16 units or bytes).
namespace ZU::StringUtils {

inline constexpr char16_t ReplacementCharacter = u'\uFFFD';

// Converts `in` into `out`. With `outSize` 0 only the required length is
// returned. Otherwise returns the number of units written, or 0 when the
// result needs more than `outSize` units (nothing useful is written then).
// No terminator is added.
std::size_t utf8ToUtf16(std::string_view in, char16_t* out, std::size_t outSize);
std::size_t utf16ToUtf8(std::u16string_view in, char* out, std::size_t outSize);

// Converts `srcLen` UTF-16 units into `dst` and terminates the result;
// false (with `dst` untouched) when the text and its terminator need more
// than `dstSize` bytes.
bool wtoutf8(const char16_t* src, std::size_t srcLen, char* dst, std::size_t dstSize);

} // namespace ZU::StringUtils
