#include "zuCore/string_utils.h"

namespace ZU::StringUtils {

void split(std::string_view text, std::string_view delimiters, std::vector<std::string_view>& out)
{
    std::size_t start = text.find_first_not_of(delimiters);
    while (start != std::string_view::npos) {
        const std::size_t end = text.find_first_of(delimiters, start);
        out.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            break;
        start = text.find_first_not_of(delimiters, end);
    }
}

} // namespace ZU::StringUtils
