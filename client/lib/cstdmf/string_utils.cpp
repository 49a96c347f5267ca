#include "cstdmf/string_utils.h"

#include <string_view>

namespace OVUtil {

void replaceAll(std::string& text, const char* find, const char* replacement)
{
    const std::string_view what(find);
    if (what.empty())
        return;
    const std::string_view with(replacement);
    std::size_t at = text.find(what);
    while (at != std::string::npos) {
        text.replace(at, what.size(), with);
        at = text.find(what, at + with.size());
    }
}

void trimRight(std::string& text)
{
    text.erase(text.find_last_not_of(" \t\n\v\f\r") + 1);
}

} // namespace OVUtil
