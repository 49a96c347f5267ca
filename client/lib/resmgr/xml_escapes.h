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

// The same, appended to `out`.
void appendExpanded(std::string& out, std::string_view text);

// An element's text, appended to `out`: encoded as above with CR bytes left
// out. The reader trims white space off both ends of a text, so white space
// there is written as numeric references, which read back as themselves.
void appendElementText(std::string& out, std::string_view text);

} // namespace XmlSpecialChars
