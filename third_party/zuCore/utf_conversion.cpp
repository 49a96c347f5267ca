#include "zuCore/utf_conversion.h"

#include <cstdint>

namespace ZU::StringUtils {
namespace {

// Walks the UTF-8 text and hands every decoded code point (or U+FFFD for an
// ill-formed maximal subpart, as the Unicode substitution practice defines
// it) to `emit`.
template <typename Emit>
void decodeUtf8(std::string_view in, Emit&& emit)
{
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t n = in.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            emit(char32_t{lead});
            ++i;
            continue;
        }
        int trailing = 0;
        char32_t cp = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            trailing = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trailing = 2;
            cp = lead & 0x0F;
            if (lead == 0xE0)
                lo = 0xA0; // overlong
            if (lead == 0xED)
                hi = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trailing = 3;
            cp = lead & 0x07;
            if (lead == 0xF0)
                lo = 0x90; // overlong
            if (lead == 0xF4)
                hi = 0x8F; // above U+10FFFF
        } else {
            emit(char32_t{ReplacementCharacter});
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool complete = true;
        for (int k = 0; k < trailing; ++k, ++j) {
            if (j >= n || s[j] < lo || s[j] > hi) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (s[j] & 0x3F);
            lo = 0x80;
            hi = 0xBF;
        }
        emit(complete ? cp : char32_t{ReplacementCharacter});
        i = j;
    }
}

template <typename Emit>
void decodeUtf16(std::u16string_view in, Emit&& emit)
{
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = in[i];
        if (u < 0xD800 || u > 0xDFFF) {
            emit(char32_t{u});
        } else if (u <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            emit(0x10000 + ((char32_t{u} - 0xD800) << 10) + (char32_t{in[i + 1]} - 0xDC00));
            ++i;
        } else {
            emit(char32_t{ReplacementCharacter});
        }
    }
}

std::size_t utf16Units(char32_t cp)
{
    return cp >= 0x10000 ? 2 : 1;
}

std::size_t utf8Bytes(char32_t cp)
{
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

} // namespace

std::size_t utf8ToUtf16(std::string_view in, char16_t* out, std::size_t outSize)
{
    std::size_t required = 0;
    decodeUtf8(in, [&](char32_t cp) { required += utf16Units(cp); });
    if (outSize == 0)
        return required;
    if (required > outSize)
        return 0;
    decodeUtf8(in, [&](char32_t cp) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *out++ = static_cast<char16_t>(cp);
        }
    });
    return required;
}

std::size_t utf16ToUtf8(std::u16string_view in, char* out, std::size_t outSize)
{
    std::size_t required = 0;
    decodeUtf16(in, [&](char32_t cp) { required += utf8Bytes(cp); });
    if (outSize == 0)
        return required;
    if (required > outSize)
        return 0;
    decodeUtf16(in, [&](char32_t cp) {
        auto put = [&](std::uint32_t byte) { *out++ = static_cast<char>(byte); };
        switch (utf8Bytes(cp)) {
        case 1:
            put(cp);
            break;
        case 2:
            put(0xC0 | (cp >> 6));
            put(0x80 | (cp & 0x3F));
            break;
        case 3:
            put(0xE0 | (cp >> 12));
            put(0x80 | ((cp >> 6) & 0x3F));
            put(0x80 | (cp & 0x3F));
            break;
        default:
            put(0xF0 | (cp >> 18));
            put(0x80 | ((cp >> 12) & 0x3F));
            put(0x80 | ((cp >> 6) & 0x3F));
            put(0x80 | (cp & 0x3F));
            break;
        }
    });
    return required;
}

bool wtoutf8(const char16_t* src, std::size_t srcLen, char* dst, std::size_t dstSize)
{
    const std::u16string_view text(src, srcLen);
    const std::size_t required = utf16ToUtf8(text, nullptr, 0);
    if (required >= dstSize)
        return false;
    if (required > 0)
        utf16ToUtf8(text, dst, required);
    dst[required] = '\0';
    return true;
}

} // namespace ZU::StringUtils
