#pragma once

#include <string>

namespace OVUtil {

// Replaces every occurrence of `find`, searching on after each inserted
// replacement (inserted text is never searched again). An empty `find`
// replaces nothing.
void replaceAll(std::string& text, const char* find, const char* replacement);

// Removes trailing blanks, tabs, line feeds, vertical tabs, form feeds and
// carriage returns.
void trimRight(std::string& text);

} // namespace OVUtil
