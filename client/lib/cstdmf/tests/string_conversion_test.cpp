#include "cstdmf/string_conversion.h"

#include "cstdmf/tests/app_log_capture.h"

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
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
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

TEST(StringConversion, FixedBufferNeedsRoomForTheTerminatorAndLogsARefusal)
{
    OVTest::AppLogCapture log;
    char16_t wide[3] = {u'x', u'x', u'x'};
    EXPECT_TRUE(ov_utf8tow("ab", wide, 3)) << "two units and the terminator fit";
    EXPECT_EQ(std::u16string_view(wide), u"ab");
    EXPECT_TRUE(log.records().empty());

    wide[0] = u'x';
    EXPECT_FALSE(ov_utf8tow("abc", wide, 3));
    EXPECT_EQ(wide[0], u'x') << "a refused conversion leaves the buffer alone";
    EXPECT_FALSE(ov_utf8tow("\xF0\x9F\x98\x80\xF0\x9F\x98\x80", wide, 3)) << "two pairs need four units";
    EXPECT_FALSE(ov_utf8tow("a", wide, 0));

    char narrow[4];
    EXPECT_TRUE(ov_wtoutf8(u"\u00E9a", narrow, 4));
    EXPECT_STREQ(narrow,
                 "\xC3\xA9"
                 "a");
    EXPECT_FALSE(ov_wtoutf8(u"\u20AC\u20AC", narrow, 4));
    EXPECT_TRUE(ov_wtoutf8(u"", narrow, 1));
    EXPECT_STREQ(narrow, "");

    const auto records = log.records();
    ASSERT_EQ(records.size(), 3u) << "one line per refusal of a non-empty buffer";
    const char* expected[] = {
        "Failed to convert string: result buffer size is 3 and required buffer size is 3\n",
        "Failed to convert string: result buffer size is 3 and required buffer size is 4\n",
        "Failed to convert string: result buffer size is 4 and required buffer size is 6\n",
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].level, Logging::Level::Error);
        EXPECT_EQ(records[i].text, expected[i]);
    }
}

} // namespace
