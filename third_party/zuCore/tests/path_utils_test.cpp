#include "zuCore/path_utils.h"
#include "zuCore/string_utils.h"

#include <gtest/gtest.h>

namespace {

using ZU::PathUtils::normalisePath;
using ZU::PathUtils::UnresolvedParent;

TEST(NormalisePath, Table)
{
    // B stands for a back-slash in the names below.
    const struct {
        const char* in;
        const char* keep;
        const char* drop;
    } cases[] = {
        {"a/./b//c/", "a/b/c", "a/b/c"},
        {"", ".", "."},
        {".", ".", "."},
        {"/", ".", "."},
        {"a\\b\\..\\c", "a/c", "a/c"},
        {"/x/y", "/x/y", "/x/y"},
        {"\\\\server\\share", "/server/share", "/server/share"},
        {"C:\\", "C:/", "C:/"},
        {"C:", "C:/", "C:/"},
        {"C:\\a\\..", "C:/", "C:/"},
        {"../a", "../a", "a"},
        {"../../a", "../../a", "a"},
        {"a/../../b", "../b", "b"},
        {"/a/b/../c", "/a/c", "/a/c"},
        {"a/.../.b/c.", "a/.../.b/c.", "a/.../.b/c."},
        {"/..", "/..", "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(normalisePath(c.in), c.keep);
        EXPECT_EQ(normalisePath(c.in, UnresolvedParent::Drop), c.drop);
    }
}

TEST(Split, RunsOfNonDelimiters)
{
    const struct {
        const char* text;
        std::vector<std::string_view> pieces;
    } cases[] = {
        {"", {}}, {"//\\", {}}, {"a", {"a"}}, {"/a//b\\c/", {"a", "b", "c"}}, {"ab/cd", {"ab", "cd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string_view> out{"kept"};
        ZU::StringUtils::split(c.text, "/\\", out);
        std::vector<std::string_view> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, expected);
    }
}

} // namespace
