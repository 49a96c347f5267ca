#include "cstdmf/string_conversion.h"

#include "cstdmf/log.h"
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

namespace {

template <typename In, typename Out, typename Convert>
bool convertIntoBuffer(In in, Out* buffer, std::size_t size, Convert convert)
{
    if (size == 0)
        return false;
    if (in.empty()) {
        buffer[0] = Out{};
        return true;
    }
    const std::size_t required = convert(in, nullptr, 0);
    if (required >= 1 && required < size) {
        convert(in, buffer, required);
        buffer[required] = Out{};
        return true;
    }
    OV_LOG(Logging::Level::Error, nullptr,
           "Failed to convert string: result buffer size is {} and required buffer size is {}\n", size, required);
    return false;
}

} // namespace

bool ov_utf8tow(std::string_view in, char16_t* buffer, std::size_t size)
{
    return convertIntoBuffer(in, buffer, size, utf8ToUtf16);
}

bool ov_wtoutf8(std::u16string_view in, char* buffer, std::size_t size)
{
    return convertIntoBuffer(in, buffer, size, utf16ToUtf8);
}
