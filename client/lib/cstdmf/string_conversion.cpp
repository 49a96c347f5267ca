#include "cstdmf/string_conversion.h"

#include "zuCore/utf_conversion.h"

using ZU::StringUtils::utf16ToUtf8;
using ZU::StringUtils::utf8ToUtf16;

bool ov_utf8ToWideString(std::string_view in, std::u16string& out)
{
    if (in.empty()) {
        out.clear();
        return true;
    }
    const std::size_t required = utf8ToUtf16(in, nullptr, 0);
    if (required < 1)
        return false;
    out.resize(required);
    return utf8ToUtf16(in, out.data(), out.size()) > 0;
}

bool ov_wideToUtf8String(std::u16string_view in, std::string& out)
{
    if (in.empty()) {
        out.clear();
        return true;
    }
    const std::size_t required = utf16ToUtf8(in, nullptr, 0);
    if (required < 1)
        return false;
    out.resize(required);
    return utf16ToUtf8(in, out.data(), out.size()) > 0;
}

bool ov_acpToUtf8String(std::string_view in, std::string& out)
{
    std::u16string wide;
    if (!ov_utf8ToWideString(in, wide))
        return false;
    return ov_wideToUtf8String(wide, out);
}
