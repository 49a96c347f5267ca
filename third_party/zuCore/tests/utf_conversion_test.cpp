#include "zuCore/utf_conversion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ZU::StringUtils::utf16ToUtf8;
using ZU::StringUtils::utf8ToUtf16;

std::u16string toUtf16(std::string_view in)
{
    std::u16string out(utf8ToUtf16(in, nullptr, 0), u'\0');
    if (!out.empty()) {
        EXPECT_EQ(utf8ToUtf16(in, out.data(), out.size()), out.size());
    }
    return out;
}

std::string toUtf8(std::u16string_view in)
{
    std::string out(utf16ToUtf8(in, nullptr, 0), '\0');
    if (!out.empty()) {
        EXPECT_EQ(utf16ToUtf8(in, out.data(), out.size()), out.size());
    }
    return out;
}

constexpr char16_t R = ZU::StringUtils::ReplacementCharacter;

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

TEST(Utf8ToUtf16, ConvertsAndReplacesIllFormedSequences)
{
    const Utf8Case cases[] = {
        {"empty", "", u""},
        {"ascii", "abc", u"abc"},
        {"two-byte", "\xC3\xA9", u"\u00E9"},
        {"three-byte", "\xE2\x82\xAC", u"\u20AC"},
        {"non-BMP is a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"embedded NUL kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"stray continuation",
         "\x80"
         "a",
         {R, u'a'}},
        {"invalid lead", "\xFF\xFE", {R, R}},
        {"overlong two-byte", "\xC0\x80", {R, R}},
        {"overlong three-byte", "\xE0\x80\x80", {R, R, R}},
        {"encoded surrogate", "\xED\xA0\x80", {R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"truncated three-byte is one replacement",
         "\xE2\x82"
         "a",
         {R, u'a'}},
        {"truncated four-byte at end", "\xF0\x9F\x98", {R}},
        {"largest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toUtf16(c.utf8), c.utf16);
        EXPECT_EQ(utf8ToUtf16(c.utf8, nullptr, 0), c.utf16.size()) << "length in UTF-16 units";
    }
}

TEST(Utf8ToUtf16, EveryTruncatedPrefixDecodesSafely)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
    for (std::size_t len = 0; len <= text.size(); ++len) {
        SCOPED_TRACE(len);
        const std::string prefix = text.substr(0, len);
        const std::u16string wide = toUtf16(prefix);
        // A cut sequence ends in exactly one replacement; a whole one round-trips.
        const std::string back = toUtf8(wide);
        if (wide.empty() || wide.back() != R)
            EXPECT_EQ(back, prefix);
        else
            EXPECT_EQ(back.substr(back.size() - 3), "\xEF\xBF\xBD");
    }
}

TEST(Utf8ToUtf16, RefusesTooSmallBufferAndFillsExactOne)
{
    char16_t buffer[2] = {u'x', u'x'};
    EXPECT_EQ(utf8ToUtf16("abc", buffer, 2), 0u);
    EXPECT_EQ(utf8ToUtf16("\xF0\x9F\x98\x80", buffer, 2), 2u);
    EXPECT_EQ(std::u16string_view(buffer, 2), u"\U0001F600");
}

TEST(Utf16ToUtf8, ConvertsAndReplacesLoneSurrogates)
{
    const struct {
        const char* name;
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {"empty", u"", ""},
        {"ascii", u"abc", "abc"},
        {"two-byte", u"\u00E9", "\xC3\xA9"},
        {"three-byte", u"\u20AC", "\xE2\x82\xAC"},
        {"pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"lone high",
         {char16_t(0xD800), u'a'},
         "\xEF\xBF\xBD"
         "a"},
        {"lone high at end", {u'a', char16_t(0xDBFF)}, "a\xEF\xBF\xBD"},
        {"lone low", {char16_t(0xDC00)}, "\xEF\xBF\xBD"},
        {"reversed pair", {char16_t(0xDC00), char16_t(0xD800)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toUtf8(c.utf16), c.utf8);
    }
}

TEST(Wtoutf8, NeedsRoomForTheTerminator)
{
    const std::u16string text = u"\u00E9a"; // three bytes of UTF-8
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_FALSE(ZU::StringUtils::wtoutf8(text.data(), text.size(), buffer, 3));
    EXPECT_EQ(buffer[0], 'x') << "a refused conversion leaves the buffer alone";
    EXPECT_TRUE(ZU::StringUtils::wtoutf8(text.data(), text.size(), buffer, 4));
    EXPECT_STREQ(buffer,
                 "\xC3\xA9"
                 "a");
    EXPECT_TRUE(ZU::StringUtils::wtoutf8(text.data(), 0, buffer, 1));
    EXPECT_STREQ(buffer, "");
}

} // namespace
