#include "cstdmf/string_utils.h"

#include <gtest/gtest.h>

namespace {

TEST(ReplaceAll, NeverSearchesInsertedText)
{
    const struct {
        const char* text;
        const char* find;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"mmmm", "mm", "m", "mm"}, {"aaa", "a", "aa", "aaaaaa"}, {"a.b.c", ".", "", "abc"},
        {"abc", "", "x", "abc"},   {"abc", "z", "x", "abc"},     {"", "a", "b", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        OVUtil::replaceAll(text, c.find, c.replacement);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(TrimRight, RemovesTrailingWhiteSpaceOnly)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"  a b \t\n\v\f\r", "  a b"},
        {" \t ", ""},
        {"", ""},
        {"x", "x"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        OVUtil::trimRight(text);
        EXPECT_EQ(text, c.expected);
    }
}

} // namespace
