#include "resmgr/xml_escapes.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using namespace ResMgrTest;

std::string reduced(std::string text)
{
    XmlSpecialChars::reduce(text.data());
    return text.c_str();
}

TEST(XmlSpecialCharsTest, ReduceTable)
{
    const struct {
        const char* in;
        const char* out;
        const char* logged; // fragment of the one INFO line, or null
    } cases[] = {
        {"&lt;b&gt; &amp; &#65;&#x42;", "<b> & AB", nullptr},
        {"&quot;&apos;", "\"'", nullptr},
        {"&amp;lt;", "&lt;", nullptr}, // decoded bytes are not read again
        {"a &lt", "a <", nullptr},     // a known name may end the text unterminated
        {"&#xff;&#1;", "\xff\x01", nullptr},
        {"&foo;", "&foo;", "Invalid XML escape sequence '&foo;' in '&foo;'."},
        {"&#X41;", "&#X41;", "Invalid XML escape sequence '&#X41;'"}, // only a lower-case x
        {"&;", "&;", "XML escape sequence too short in '&;'."},
        {"x&", "x&", "XML escape sequence too short"},
        {"&a", "&a", "XML escape sequence too short"},
        {"&#256;", "&#256;", "Invalid char code '&#256;' in '&#256;'."},
        {"&#0;x", "&#0;x", "Invalid char code '&#0;'"},
        {"&#99999999999999999999999;", "&#99999999999999999999999;", "Invalid char code"},
        {"&abcdefghijklmnopqrstuvwxyz0123456789;", "&abcdefghijklmnopqrstuvwxyz0123456789;",
         "XML escape sequence too long (no trailing semicolon found)"},
    };
    for (const auto& c : cases) {
        ScopedCapture capture;
        EXPECT_EQ(reduced(c.in), c.out) << c.in;
        if (c.logged != nullptr) {
            EXPECT_TRUE(loggedOnce(capture, c.logged, Logging::Level::Info)) << c.in;
        } else {
            EXPECT_TRUE(capture.records().empty()) << c.in;
        }
    }
}

TEST(XmlSpecialCharsTest, LongestNamesStillDecodeOrReport)
{
    // 28 name characters and ';' make 30 bytes: still a sequence to look up.
    ScopedCapture capture;
    EXPECT_EQ(reduced("&" + std::string(28, 'a') + ";"), "&" + std::string(28, 'a') + ";");
    EXPECT_EQ(capture.matching("Invalid XML escape sequence").size(), 1u);
    EXPECT_EQ(reduced("&" + std::string(29, 'a') + ";"), "&" + std::string(29, 'a') + ";");
    EXPECT_EQ(capture.matching("too long").size(), 1u);
}

TEST(XmlSpecialCharsTest, ExpandEncodesSpecialsAndHighBytes)
{
    EXPECT_EQ(XmlSpecialChars::expand("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
    EXPECT_EQ(XmlSpecialChars::expand("\xc3\xa9\t\r"), "&#195;&#169;\t\r");
}

TEST(XmlSpecialCharsTest, ElementTextKeepsItsEdgesAndDropsCarriageReturns)
{
    auto elementText = [](std::string_view text) {
        std::string out;
        XmlSpecialChars::appendElementText(out, text);
        return out;
    };
    EXPECT_EQ(elementText("a b"), "a b");
    EXPECT_EQ(elementText(" \ta\r\nb\n "), "&#32;&#9;a\nb&#10;&#32;");
    EXPECT_EQ(elementText("\r \r"), "&#32;");
    EXPECT_EQ(elementText("<\xe9>"), "&lt;&#233;&gt;");
}

TEST(XmlSpecialCharsTest, ExpandThenReduceGivesEveryByteBack)
{
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        all += static_cast<char>(byte);
    EXPECT_EQ(reduced(XmlSpecialChars::expand(all)), all);
}

} // namespace
