#include "cstdmf/md5.h"

namespace MD5 {

std::string Digest::toHex() const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text(bytes.size() * 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return text;
}

} // namespace MD5
