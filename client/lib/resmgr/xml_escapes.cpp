#include "resmgr/xml_escapes.h"

#include <cstdio>
#include <cstring>

#include "cstdmf/log.h"

namespace XmlSpecialChars {
namespace {

// '&', at most 29 name characters and ';' still count as a sequence; from 31
// bytes on it is too long.
constexpr size_t kMaxCollected = 31;
constexpr size_t kMinDecodable = 3;

bool parseCode(std::string_view digits, int base, long& code)
{
    if (digits.empty())
        return false;
    code = 0;
    for (char c : digits) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        // Anything past a byte is out of range anyway; stop growing before overflow.
        if (code < 0x10000)
            code = code * base + digit;
    }
    return true;
}

enum class Decoded { Byte, Unknown, OutOfRange };

Decoded decodeName(std::string_view name, char& byte)
{
    static constexpr struct {
        std::string_view name;
        char byte;
    } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& entity : kNamed) {
        if (name == entity.name) {
            byte = entity.byte;
            return Decoded::Byte;
        }
    }
    long code;
    bool numeric = false;
    if (name.size() > 1 && name[0] == '#' && name[1] == 'x') {
        numeric = parseCode(name.substr(2), 16, code);
    } else if (!name.empty() && name[0] == '#') {
        numeric = parseCode(name.substr(1), 10, code);
    }
    if (!numeric)
        return Decoded::Unknown;
    if (code < 1 || code > 255)
        return Decoded::OutOfRange;
    byte = static_cast<char>(static_cast<unsigned char>(code));
    return Decoded::Byte;
}

void appendNumeric(std::string& out, unsigned char byte)
{
    char numeric[8];
    const int length = std::snprintf(numeric, sizeof(numeric), "&#%d;", byte);
    out.append(numeric, static_cast<size_t>(length));
}

// The encoder of expand and of element texts.
void appendEncoded(std::string& out, std::string_view text, bool dropCarriageReturns)
{
    out.reserve(out.size() + text.size());
    size_t plainStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const char* replacement = nullptr;
        switch (byte) {
        case '&':
            replacement = "&amp;";
            break;
        case '<':
            replacement = "&lt;";
            break;
        case '>':
            replacement = "&gt;";
            break;
        case '"':
            replacement = "&quot;";
            break;
        case '\'':
            replacement = "&apos;";
            break;
        case '\r':
            if (!dropCarriageReturns)
                continue;
            replacement = "";
            break;
        default:
            if (byte < 128)
                continue;
        }
        // Runs of plain bytes are copied in one go.
        out.append(text.data() + plainStart, i - plainStart);
        plainStart = i + 1;
        if (replacement != nullptr) {
            out += replacement;
        } else {
            appendNumeric(out, byte);
        }
    }
    out.append(text.data() + plainStart, text.size() - plainStart);
}

} // namespace

void reduce(char* text)
{
    char* src = std::strchr(text, '&');
    if (src == nullptr)
        return;

    // Messages name the text as it was given, not as it is half-way through;
    // neither is made unless a sink takes them (a numeric reference past one
    // byte is kept as written, and common in some files).
    const bool reporting = Logging::appLogger().anySinkTakes(Logging::Level::Info);
    const std::string original(reporting ? text : "");
    char* dst = src;
    while (*src != '\0') {
        if (*src != '&') {
            *dst++ = *src++;
            continue;
        }
        const char* name = src + 1;
        size_t nameLength = 0;
        while (nameLength < kMaxCollected && name[nameLength] != '\0' && name[nameLength] != ';') {
            ++nameLength;
        }
        const bool terminated = name[nameLength] == ';';
        const size_t sequenceLength = 1 + nameLength + (terminated ? 1 : 0);
        const std::string_view nameView(name, nameLength);

        if (sequenceLength < kMinDecodable) {
            if (reporting)
                OV_LOGF(Logging::Level::Info, "ResMgr", "XML escape sequence too short in '%s'.\n", original.c_str());
        } else if (sequenceLength >= kMaxCollected) {
            if (reporting)
                OV_LOGF(Logging::Level::Info, "ResMgr",
                        "XML escape sequence too long (no trailing semicolon found) in '%s'\n", original.c_str());
        } else {
            char byte;
            switch (decodeName(nameView, byte)) {
            case Decoded::Byte:
                *dst++ = byte;
                src += sequenceLength;
                continue;
            case Decoded::OutOfRange:
                if (reporting)
                    OV_LOGF(Logging::Level::Info, "ResMgr",
                            "Invalid char code '&%s;' in '%s'. Only char codes between 1 and 255 are currently "
                            "supported in '&#000;' and '&#x00;' style escape sequences.\n",
                            std::string(nameView).c_str(), original.c_str());
                break;
            case Decoded::Unknown:
                if (reporting)
                    OV_LOGF(Logging::Level::Info, "ResMgr", "Invalid XML escape sequence '&%s;' in '%s'.\n",
                            std::string(nameView).c_str(), original.c_str());
                break;
            }
        }
        // Undecodable: keep the '&' and read on from the next byte as plain text.
        *dst++ = *src++;
    }
    *dst = '\0';
}

std::string expand(std::string_view text)
{
    std::string result;
    appendExpanded(result, text);
    return result;
}

void appendExpanded(std::string& out, std::string_view text)
{
    appendEncoded(out, text, false);
}

void appendElementText(std::string& out, std::string_view text)
{
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    size_t begin = 0;
    while (begin < text.size() && isBlank(text[begin]))
        ++begin;
    size_t end = text.size();
    while (end > begin && isBlank(text[end - 1]))
        --end;
    auto appendBlanks = [&out](std::string_view blanks) {
        for (char c : blanks) {
            if (c != '\r')
                appendNumeric(out, static_cast<unsigned char>(c));
        }
    };
    appendBlanks(text.substr(0, begin));
    appendEncoded(out, text.substr(begin, end - begin), true);
    appendBlanks(text.substr(end));
}

} // namespace XmlSpecialChars
