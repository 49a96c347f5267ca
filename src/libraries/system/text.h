#pragma once

#include <optional>
#include <string>
#include <string_view>

// Conversions between the library's UTF-16 texts and UTF-8.
namespace Text {

// UTF-16 to UTF-8; nullopt when the input holds an unpaired surrogate.
std::optional<std::string> utf16ToUtf8(std::u16string_view text);

// UTF-8 to UTF-16; invalid bytes become U+FFFD.
std::u16string toUtf16(std::string_view text);

// Without leading and trailing white space (blank, tab, CR, LF, VT, FF).
std::string trim(std::string_view text);

} // namespace Text
