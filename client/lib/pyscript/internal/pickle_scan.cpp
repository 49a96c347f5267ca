#include "pyscript/internal/pickle_scan.h"

#include <algorithm>

namespace Script::pickle_scan {

Argument argumentOf(uint8_t opcode)
{
    switch (opcode) {
    case '(':
    case ')':
    case '.':
    case '0':
    case '1':
    case '2':
    case 'N':
    case 'Q':
    case 'R':
    case ']':
    case 'a':
    case 'b':
    case 'd':
    case 'e':
    case 'l':
    case 'o':
    case 's':
    case 't':
    case 'u':
    case '}':
    case 0x81:
    case 0x85:
    case 0x86:
    case 0x87:
    case 0x88:
    case 0x89:
        return Argument::none;
    case 'K':
    case 'h':
    case 'q':
    case 0x80:
    case 0x82:
        return Argument::fixed1;
    case 'M':
    case 0x83:
        return Argument::fixed2;
    case 'J':
    case 'j':
    case 'r':
    case 0x84:
        return Argument::fixed4;
    case 'G':
        return Argument::fixed8;
    case 'U':
    case 0x8A:
        return Argument::counted1;
    case 'T':
    case 'X':
    case 0x8B:
        return Argument::counted4;
    case 'F':
    case 'I':
    case 'L':
    case 'P':
    case 'S':
    case 'V':
    case 'g':
    case 'p':
        return Argument::line;
    case 'c':
    case 'i':
        return Argument::twoLines;
    default:
        return Argument::unknown;
    }
}

namespace {

// The length of the line at `at` with its line feed, or what is left when
// no line feed follows (the unpickler then fails at the end).
size_t lineLength(std::string_view bytes, size_t at)
{
    const size_t end = bytes.find('\n', at);
    return end == std::string_view::npos ? bytes.size() - at : end - at + 1;
}

} // namespace

bool textIntegersWithin(std::string_view pickle, size_t maxDigits)
{
    size_t at = 0;
    while (at < pickle.size()) {
        const auto opcode = static_cast<uint8_t>(pickle[at++]);
        if (opcode == '.') {
            return true;
        }
        size_t skip = 0;
        const Argument kind = argumentOf(opcode);
        switch (kind) {
        case Argument::none:
            break;
        case Argument::fixed1:
        case Argument::fixed2:
        case Argument::fixed4:
        case Argument::fixed8:
            skip = size_t(1) << (int(kind) - int(Argument::fixed1));
            break;
        case Argument::counted1:
            if (at >= pickle.size()) {
                return true;
            }
            skip = 1 + static_cast<uint8_t>(pickle[at]);
            break;
        case Argument::counted4: {
            if (pickle.size() - at < 4) {
                return true;
            }
            uint32_t count = 0;
            for (int i = 3; i >= 0; --i) {
                count = count << 8 | static_cast<uint8_t>(pickle[at + size_t(i)]);
            }
            skip = 4 + size_t(count);
            break;
        }
        case Argument::line:
            skip = lineLength(pickle, at);
            if (opcode == 'I' || opcode == 'L') {
                const std::string_view text = pickle.substr(at, skip);
                if (size_t(std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) >
                    maxDigits) {
                    return false;
                }
            }
            break;
        case Argument::twoLines:
            skip = lineLength(pickle, at);
            skip += at + skip < pickle.size() ? lineLength(pickle, at + skip) : 0;
            break;
        case Argument::unknown:
            return true;
        }
        if (skip > pickle.size() - at) {
            return true;
        }
        at += skip;
    }
    return true;
}

} // namespace Script::pickle_scan
