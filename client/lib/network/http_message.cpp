#include "network/http_message.h"

#include <algorithm>
#include <cstring>

namespace OV::Mercury {

namespace {

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(const std::string& text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), lower);
    return result;
}

bool isTokenChar(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool isPrintable(unsigned char c)
{
    return c >= 0x20 && c <= 0x7E;
}
bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t';
}

bool atLineEnd(const char* at, const char* end)
{
    return end - at >= 2 && at[0] == '\r' && at[1] == '\n';
}

// Reads a field value up to its CR LF; at is left after the CR LF.
bool readValue(const char*& at, const char* end, std::string& value)
{
    std::string output;
    std::string pending;
    bool started = false;
    while (at < end) {
        const auto c = static_cast<unsigned char>(*at);
        if (atLineEnd(at, end)) {
            output += pending;
            value = output;
            at += 2;
            return true;
        }
        if (isBlank(c)) {
            while (at < end && isBlank(static_cast<unsigned char>(*at)))
                ++at;
            if (at == end)
                return false;
            // Blanks at the end of a value are not part of it.
            if (started && !atLineEnd(at, end)) {
                output += pending;
                output += ' ';
                pending.clear();
            }
            continue;
        }
        started = true;
        if (c == '"') {
            output += pending;
            pending.clear();
            ++at;
            for (;;) {
                if (at == end)
                    return false;
                const char q = *at++;
                if (q == '"')
                    break;
                if (q == '\\') {
                    if (at == end || (*at != '\\' && *at != '"'))
                        return false;
                    output += *at++;
                    continue;
                }
                output += q;
            }
            continue;
        }
        if (!isPrintable(c))
            return false;
        pending += static_cast<char>(c);
        ++at;
    }
    return false;
}

bool allOf(const std::string& text, bool (*test)(unsigned char))
{
    return std::all_of(text.begin(), text.end(), [test](char c) { return test(static_cast<unsigned char>(c)); });
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// An unsigned decimal filling [begin, end) exactly.
bool readNumber(const std::string& text, size_t begin, size_t end, uint32_t& number)
{
    if (begin >= end)
        return false;
    uint64_t value = 0;
    for (size_t i = begin; i < end; ++i) {
        if (!isDigit(static_cast<unsigned char>(text[i])))
            return false;
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        if (value > 0xFFFFFFFFu)
            return false;
    }
    number = static_cast<uint32_t>(value);
    return true;
}

} // namespace

bool HTTPMessage::CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
}

HTTPMessage::HTTPMessage() : headers_(std::make_unique<Headers>()) {}

HTTPMessage::~HTTPMessage() = default;

bool HTTPMessage::parse(const char*& cursor, size_t length)
{
    const char* at = cursor;
    const char* const end = cursor + length;
    while (atLineEnd(at, end))
        at += 2;
    if (at == end)
        return false;
    const char* lineEnd = at;
    while (lineEnd < end && !atLineEnd(lineEnd, end))
        ++lineEnd;
    if (lineEnd == end)
        return false;
    startLine_.assign(at, lineEnd);
    at = lineEnd + 2;
    headers_->clear();

    while (!atLineEnd(at, end)) {
        if (at == end)
            return false;
        const char* nameEnd = at;
        while (nameEnd < end && isTokenChar(static_cast<unsigned char>(*nameEnd)))
            ++nameEnd;
        if (nameEnd == end || *nameEnd != ':')
            return false;
        std::string name(at, nameEnd);
        at = nameEnd + 1;
        std::string value;
        if (!readValue(at, end, value))
            return false;
        auto [it, added] = headers_->emplace(name, value);
        if (!added)
            it->second += "," + value;
    }
    cursor = at + 2;
    return true;
}

std::string HTTPMessage::getHeader(const std::string& name) const
{
    const auto it = headers_->find(name);
    return it == headers_->end() ? std::string() : it->second;
}

bool HTTPMessage::hasHeader(const std::string& name) const
{
    return headers_->count(name) != 0;
}

bool HTTPMessage::headerEquals(const std::string& name, const std::string& expected) const
{
    const auto it = headers_->find(name);
    if (it == headers_->end())
        return expected.empty();
    return it->second.size() == expected.size() && lowered(it->second) == lowered(expected);
}

bool HTTPMessage::headerContains(const std::string& name, const std::string& text) const
{
    return lowered(getHeader(name)).find(lowered(text)) != std::string::npos;
}

bool HTTPMessage::splitStartLine(const std::string& line, const std::vector<std::string*>& outputs)
{
    if (outputs.empty())
        return true;
    size_t current = 0;
    size_t from = 0;
    for (size_t i = 0; i < line.size() && current + 1 < outputs.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c == ' ') {
            *outputs[current++] = line.substr(from, i - from);
            from = i + 1;
        } else if (!isPrintable(c)) {
            return false;
        }
    }
    *outputs[current] = line.substr(std::min(from, line.size()));
    return true;
}

bool HTTPMessage::parseHTTPVersion(const std::string& version, uint32_t& major, uint32_t& minor)
{
    if (version.size() < 8 || lowered(version.substr(0, 5)) != "http/")
        return false;
    const size_t dot = version.find('.', 5);
    if (dot == std::string::npos)
        return false;
    return readNumber(version, 5, dot, major) && readNumber(version, dot + 1, version.size(), minor);
}

bool HTTPRequest::parse(const char*& cursor, size_t length)
{
    const char* at = cursor;
    if (!HTTPMessage::parse(at, length) || !splitStartLine(startLine(), {&method, &uri, &version}))
        return false;
    uint32_t major = 0;
    uint32_t minor = 0;
    if (!allOf(method, isTokenChar) || !allOf(uri, isPrintable) || !parseHTTPVersion(version, major, minor))
        return false;
    cursor = at;
    return true;
}

bool HTTPResponse::parse(const char*& cursor, size_t length)
{
    const char* at = cursor;
    if (!HTTPMessage::parse(at, length) || !splitStartLine(startLine(), {&version, &statusCode, &reasonPhrase}))
        return false;
    uint32_t major = 0;
    uint32_t minor = 0;
    if (!allOf(statusCode, isDigit) || !parseHTTPVersion(version, major, minor))
        return false;
    cursor = at;
    return true;
}

} // namespace OV::Mercury
