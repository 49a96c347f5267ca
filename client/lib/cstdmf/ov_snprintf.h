#pragma once

#include <cstddef>

// Passed as the count: write as much as fits.
inline constexpr size_t ovTruncate = static_cast<size_t>(-1);

// printf into a buffer of (at least) 1024 bytes: at most min(count, 1023)
// characters are written and the text is always terminated. Returns the
// number of characters written, or -1 when the text was cut or could not be
// formatted.
int ov_snprintf(char* buffer, size_t count, const char* format, ...) __attribute__((format(printf, 3, 4)));
