#include "cstdmf/string_conversion.h"

#include <gtest/gtest.h>

namespace {

TEST(StringConversion, Utf8ToWideCountsUtf16Units)
{
    const struct {
        std::string utf8;
        std::u16string wide;
    } cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"},
        {"a\xFF" "b", u"a\uFFFDb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::u16string wide = u"previous content";
        EXPECT_TRUE(ov_utf8ToWideString(c.utf8, wide));
        EXPECT_EQ(wide, c.wide);
    }
    std::u16string wide;
    ASSERT_TRUE(ov_utf8ToWideString("\xF0\x9F\x98\x80", wide));
    EXPECT_EQ(wide.size(), 2u) << "a non-BMP character is two UTF-16 units";
}

TEST(StringConversion, WideToUtf8ReplacesLoneSurrogates)
{
    std::string narrow = "previous content";
    EXPECT_TRUE(ov_wideToUtf8String(u"\u00E9\U0001F600", narrow));
    EXPECT_EQ(narrow, "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_TRUE(ov_wideToUtf8String(std::u16string{u'a', char16_t(0xD800)}, narrow));
    EXPECT_EQ(narrow, "a\xEF\xBF\xBD");
    EXPECT_TRUE(ov_wideToUtf8String(u"", narrow));
    EXPECT_EQ(narrow, "");
}

TEST(StringConversion, AnsiCodePageIsUtf8)
{
    std::string out;
    EXPECT_TRUE(ov_acpToUtf8String("caf\xC3\xA9", out));
    EXPECT_EQ(out, "caf\xC3\xA9");
    EXPECT_TRUE(ov_acpToUtf8String("bad\xC0", out));
    EXPECT_EQ(out, "bad\xEF\xBF\xBD");
}

} // namespace
