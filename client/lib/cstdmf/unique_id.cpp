#include "cstdmf/unique_id.h"

#include <fmt/format.h>

#include <charconv>

namespace {

// Reads the hexadecimal digits at the start of `piece`; false when there is
// none or their value does not fit 32 bits.
bool readLeadingHex(std::string_view piece, uint32_t& value)
{
    const char* const end = piece.data() + piece.size();
    const std::from_chars_result result = std::from_chars(piece.data(), end, value, 16);
    return result.ec == std::errc{};
}

} // namespace

std::string UniqueID::toString() const
{
    return fmt::format("{:08X}.{:08X}.{:08X}.{:08X}", a, b, c, d);
}

bool UniqueID::fromString(std::string_view text, UniqueID& out)
{
    if (text.empty())
        return false;
    uint32_t* const fields[] = {&out.a, &out.b, &out.c, &out.d};
    for (uint32_t* field : fields) {
        // A missing piece (fewer than four) reads as empty and fails below.
        const size_t dot = text.find('.');
        const std::string_view piece = text.substr(0, dot);
        if (!readLeadingHex(piece, *field))
            return false;
        text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
        if (dot == std::string_view::npos && field != &out.d)
            return false;
    }
    return true;
}
