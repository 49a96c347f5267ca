#pragma once

#include <cstddef>
#include <string>

// printf-style formatting into a string of bounded size: a result longer
// than the bound is cut, never refused.

inline constexpr std::size_t FormatStringLimit = 2047; // bytes
std::string ov_formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The wide form keeps the same bound in UTF-16 units. Its format is UTF-16
// and follows the narrow printf rules: "%s" arguments are UTF-8 text (the
// C library has no formatter for UTF-16 arguments).
inline constexpr std::size_t FormatWideStringLimit = 2047; // UTF-16 units
std::u16string ov_formatWideString(const char16_t* format, ...);
