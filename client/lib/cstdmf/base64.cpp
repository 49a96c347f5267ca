#include "cstdmf/base64.h"

#include "cstdmf/log.h"

#include <array>
#include <limits>

namespace Base64 {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t notInAlphabet = -1;

constexpr std::array<int8_t, 256> makeDecodeTable()
{
    std::array<int8_t, 256> table{};
    table.fill(notInAlphabet);
    for (int8_t value = 0; value < 64; ++value)
        table[static_cast<unsigned char>(alphabet[value])] = value;
    return table;
}

constexpr std::array<int8_t, 256> decodeTable = makeDecodeTable();

int8_t valueOf(char c)
{
    return decodeTable[static_cast<unsigned char>(c)];
}

enum class GroupEnd { Full, Padded, Invalid };

struct Group {
    uint8_t bytes[3];
    int count = 0; // bytes decoded, also those before an invalid character
    GroupEnd end = GroupEnd::Full;
};

// Decodes one group of two to four characters. Padding is only valid as the
// third or fourth character.
Group decodeGroup(std::string_view text)
{
    Group group;
    const int8_t x0 = valueOf(text[0]);
    const int8_t x1 = valueOf(text[1]);
    if (x0 == notInAlphabet || x1 == notInAlphabet) {
        group.end = GroupEnd::Invalid;
        return group;
    }
    group.bytes[group.count++] = static_cast<uint8_t>((x0 << 2) | ((x1 >> 4) & 3));
    if (text.size() < 3)
        return group;
    const int8_t x2 = valueOf(text[2]);
    if (x2 == notInAlphabet) {
        group.end = text[2] == '=' ? GroupEnd::Padded : GroupEnd::Invalid;
        return group;
    }
    group.bytes[group.count++] = static_cast<uint8_t>((x1 << 4) | ((x2 >> 2) & 15));
    if (text.size() < 4)
        return group;
    const int8_t x3 = valueOf(text[3]);
    if (x3 == notInAlphabet) {
        group.end = text[3] == '=' ? GroupEnd::Padded : GroupEnd::Invalid;
        return group;
    }
    group.bytes[group.count++] = static_cast<uint8_t>((x2 << 6) | x3);
    return group;
}

} // namespace

std::string encode(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::string text;
    text.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        const bool hasB1 = i + 1 < size;
        const bool hasB2 = i + 2 < size;
        const uint8_t b0 = bytes[i];
        const uint8_t b1 = hasB1 ? bytes[i + 1] : 0;
        const uint8_t b2 = hasB2 ? bytes[i + 2] : 0;
        text += alphabet[b0 >> 2];
        text += alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        text += hasB1 ? alphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
        text += hasB2 ? alphabet[b2 & 63] : '=';
    }
    return text;
}

int32_t decode(std::string_view encoded, char* destination, size_t destinationSize)
{
    if (encoded.size() > destinationSize) {
        OV_LOG_TEXT(Logging::Level::Error, "CStdMF", "Base64::decode - destination buffer not large enough\n");
        return -1;
    }
    // A lone final character cannot hold a byte; the count must fit the result.
    if (encoded.size() % 4 == 1 || encoded.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return -1;
    int32_t written = 0;
    for (size_t at = 0; at < encoded.size(); at += 4) {
        const Group group = decodeGroup(encoded.substr(at, 4));
        if (group.end == GroupEnd::Invalid)
            return -1;
        for (int i = 0; i < group.count; ++i)
            destination[written++] = static_cast<char>(group.bytes[i]);
        if (group.end == GroupEnd::Padded)
            break;
    }
    return written;
}

bool decodeToString(std::string_view encoded, std::string& out)
{
    if (encoded.size() % 4 != 0)
        return false;
    out.clear();
    out.reserve(3 * ((encoded.size() + 3) / 4));
    for (size_t at = 0; at < encoded.size(); at += 4) {
        const Group group = decodeGroup(encoded.substr(at, 4));
        out.append(reinterpret_cast<const char*>(group.bytes), static_cast<size_t>(group.count));
        if (group.end != GroupEnd::Full)
            return group.end == GroupEnd::Padded;
    }
    return true;
}

} // namespace Base64
