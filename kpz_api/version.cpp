#include "kpz_api/version.h"

#include <charconv>

namespace KPZ {

namespace {

bool parseList(std::string_view text, std::vector<uint64_t>& out)
{
    if (text.empty()) {
        return false;
    }
    out.clear();
    size_t start = 0;
    while (true) {
        const size_t dot = text.find('.', start);
        const std::string_view piece = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
        uint64_t value = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) {
            return false;
        }
        out.push_back(value);
        if (dot == std::string_view::npos) {
            return true;
        }
        start = dot + 1;
    }
}

// -1, 0 or 1, the shorter list padded with zeros.
int compare(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b)
{
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const uint64_t x = i < a.size() ? a[i] : 0;
        const uint64_t y = i < b.size() ? b[i] : 0;
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

std::string joined(const std::vector<uint64_t>& list)
{
    std::string text;
    for (size_t i = 0; i < list.size(); ++i) {
        text += (i ? "." : "") + std::to_string(list[i]);
    }
    return text;
}

} // namespace

bool Version::parse(std::string_view text, Version& out)
{
    out = Version();
    const size_t r = text.find('r');
    if (r != std::string_view::npos && text.find('r', r + 1) != std::string_view::npos) {
        return false;
    }
    Version parsed;
    if (!parseList(text.substr(0, r), parsed.m_main) ||
        (r != std::string_view::npos && !parseList(text.substr(r + 1), parsed.m_revision))) {
        return false;
    }
    out = std::move(parsed);
    return true;
}

std::string Version::text() const
{
    return joined(m_main) + (m_revision.empty() ? "" : "r" + joined(m_revision));
}

bool operator==(const Version& a, const Version& b)
{
    return compare(a.m_main, b.m_main) == 0 && compare(a.m_revision, b.m_revision) == 0;
}

bool operator<(const Version& a, const Version& b)
{
    const int main = compare(a.m_main, b.m_main);
    return main < 0 || (main == 0 && compare(a.m_revision, b.m_revision) < 0);
}

} // namespace KPZ
