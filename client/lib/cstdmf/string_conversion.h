#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text is UTF-8 throughout the program; wide text (UTF-16) exists only at the
// edges that speak it. Invalid input is never an error: each ill-formed
// sequence becomes U+FFFD. Wide lengths count UTF-16 units.

// Replace `out` with the converted text. False only when there is nothing to
// convert into (never for non-empty input); `out` is then left as it was.
bool ov_utf8ToWideString(std::string_view in, std::u16string& out);
bool ov_wideToUtf8String(std::u16string_view in, std::string& out);

// Text in the system "ANSI" code page, which is UTF-8 here: the result is the
// same text with any ill-formed sequence replaced.
bool ov_acpToUtf8String(std::string_view in, std::string& out);

// Convert into a fixed buffer of `size` units (bytes for UTF-8), which must
// hold the result and its terminator. A result that does not fit is logged
// with both sizes and refused (false), with the buffer left untouched.
bool ov_utf8tow(std::string_view in, char16_t* buffer, std::size_t size);
bool ov_wtoutf8(std::u16string_view in, char* buffer, std::size_t size);
