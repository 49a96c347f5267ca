#pragma once

#include <string>
#include <string_view>

// Character references of the resource XML format: the five named entities
// and one-byte numeric references. Text is bytes; UTF-8 passes through as one
// numeric reference per byte above 127.
namespace XmlSpecialChars {

// Decodes references in place in a NUL-terminated text and terminates it at
// its new length. A sequence that cannot be decoded is logged and stays as
// written.
void reduce(char* text);

// Encodes '&', '<', '>', '"', '\'' and every byte from 128 for output.
std::string expand(std::string_view text);

// The same, appended to `out`; with `dropCarriageReturns` CR bytes are left
// out.
void appendExpanded(std::string& out, std::string_view text, bool dropCarriageReturns = false);

}  // namespace XmlSpecialChars
