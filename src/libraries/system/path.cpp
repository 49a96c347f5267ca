#include "system/path.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <cwctype>

namespace System {

namespace {

constexpr std::u16string_view kLongPrefix = u"\\\\?\\";

bool isSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

// UTF-16 to UTF-8 for the file-system layer, separators as '/'.
std::string toNative(std::u16string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c == u'\\') {
            c = u'/';
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string fromNative(const std::string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
        for (int k = 1; k <= extra && i + k < text.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += extra + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::u16string_view withoutLongPrefix(std::u16string_view text)
{
    return text.substr(0, kLongPrefix.size()) == kLongPrefix ? text.substr(kLongPrefix.size()) : text;
}

bool driveRoot(std::u16string_view text)
{
    return text.size() == 3 && std::iswalpha(text[0]) && text[1] == u':' && isSeparator(text[2]);
}

} // namespace

struct Path::Body {
    std::u16string text;
    bool normalised = false;
};

Path::Path(std::u16string text) : m_body(std::make_unique<Body>(Body{std::move(text), false})) {}

Path::Path(std::string_view text) : Path(fromNative(std::string(text))) {}

Path::Path(const Path& other) : m_body(std::make_unique<Body>(*other.m_body)) {}

Path& Path::operator=(const Path& other)
{
    *m_body = *other.m_body;
    return *this;
}

Path::Path(Path&&) noexcept = default;
Path& Path::operator=(Path&&) noexcept = default;
Path::~Path() = default;

bool Path::isRoot() const
{
    const std::u16string_view text = m_body->text;
    if (text.size() == 1 && isSeparator(text[0])) {
        return true;
    }
    return driveRoot(text) || (text.size() == 7 && text.substr(0, 4) == kLongPrefix && driveRoot(text.substr(4)));
}

void Path::removeTrailingSeparators()
{
    if (!m_body->text.empty() && isSeparator(m_body->text.back())) {
        std::string native = toNative(m_body->text);
        while (native.size() > 1 && native.back() == '/') {
            native.pop_back();
        }
        m_body->text = fromNative(native);
        m_body->normalised = false;
    }
}

Path Path::append(const Path& right) const
{
    Path tail(right);
    if (!tail.isRoot()) {
        tail.removeTrailingSeparators();
    }
    boost::filesystem::path joined(toNative(m_body->text));
    joined /= toNative(tail.m_body->text);
    return Path(fromNative(joined.string()));
}

Path Path::normalized() const
{
    if (m_body->normalised) {
        return *this;
    }
    namespace fs = boost::filesystem;
    const fs::path source(toNative(withoutLongPrefix(m_body->text)));
    const fs::path root = source.root_path();
    const fs::path absolute = fs::absolute(source, fs::current_path());
    fs::path result;
    for (const fs::path& element : absolute) {
        if (element == "..") {
            if (!result.empty() && result.filename() == "..") {
                result /= element;
            } else if (result != root && result != absolute.root_path()) {
                result = result.parent_path();
            }
        } else if (element != "." && !element.empty()) {
            result /= element;
        }
    }
    Path out(fromNative(result.string()));
    out.m_body->normalised = true;
    return out;
}

Path Path::parent() const
{
    if (isRoot()) {
        return *this;
    }
    const boost::filesystem::path normal(toNative(normalized().m_body->text));
    return Path(fromNative(normal.parent_path().string()));
}

std::u16string Path::fileName() const
{
    return fromNative(boost::filesystem::path(toNative(m_body->text)).filename().string());
}

std::u16string Path::text() const
{
    std::u16string text = m_body->text;
    const size_t at = withoutLongPrefix(text).size() == text.size() ? 0 : kLongPrefix.size();
    if (text.size() >= at + 2 && text[at + 1] == u':' &&
        ((text[at] >= u'a' && text[at] <= u'z') || (text[at] >= u'A' && text[at] <= u'Z'))) {
        text[at] = static_cast<char16_t>(std::towupper(text[at]));
    }
    return text;
}

} // namespace System
