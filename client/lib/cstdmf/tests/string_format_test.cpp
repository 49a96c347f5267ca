#include "cstdmf/string_format.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatString, FormatsAndCutsAtTheLimit)
{
    EXPECT_EQ(ov_formatString("%s=%d", "x", 42), "x=42");
    const std::string long3000(3000, 'a');
    const std::string result = ov_formatString("%s", long3000.c_str());
    EXPECT_EQ(result, long3000.substr(0, 2047));
}

TEST(FormatWideString, FormatsUtf8ArgumentsAndCutsInUtf16Units)
{
    EXPECT_EQ(ov_formatWideString(u"%s: %d \u00E9", "caf\xC3\xA9", 7), u"caf\u00E9: 7 \u00E9");

    const std::string long3000(3000, 'a');
    EXPECT_EQ(ov_formatWideString(u"%s", long3000.c_str()), std::u16string(2047, u'a'));

    // 2046 units, then a pair that does not fit whole: it is left out.
    const std::string text = std::string(2046, 'a') + "\xF0\x9F\x98\x80";
    EXPECT_EQ(ov_formatWideString(u"%s", text.c_str()), std::u16string(2046, u'a'));

    std::string euros;
    for (int i = 0; i < 3000; ++i)
        euros += "\xE2\x82\xAC";
    EXPECT_EQ(ov_formatWideString(u"%s", euros.c_str()), std::u16string(2047, u'\u20AC'));
}

} // namespace
