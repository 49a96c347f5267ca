#include "cstdmf/string_format.h"

#include "cstdmf/string_conversion.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>

std::string ov_formatString(const char* format, ...)
{
    std::array<char, FormatStringLimit + 1> buffer{};
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    if (written < 0)
        return {};
    return std::string(buffer.data(), std::min<std::size_t>(written, FormatStringLimit));
}

std::u16string ov_formatWideString(const char16_t* format, ...)
{
    std::string narrowFormat;
    ov_wideToUtf8String(format, narrowFormat);

    // Four bytes per unit hold more than the limit in any text, so the cut
    // below always falls on whole characters of the formatted text.
    std::array<char, 4 * (FormatWideStringLimit + 1)> buffer{};
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer.data(), buffer.size(), narrowFormat.c_str(), args);
    va_end(args);
    if (written < 0)
        return {};

    std::u16string result;
    ov_utf8ToWideString(std::string_view(buffer.data(), std::min<std::size_t>(written, buffer.size() - 1)), result);
    if (result.size() > FormatWideStringLimit) {
        std::size_t cut = FormatWideStringLimit;
        if (result[cut - 1] >= 0xD800 && result[cut - 1] <= 0xDBFF)
            --cut; // never leave half of a surrogate pair
        result.resize(cut);
    }
    return result;
}
