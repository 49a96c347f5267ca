#include "cstdmf/path_utils.h"

#include <gtest/gtest.h>

namespace {

TEST(NormalisePath, DropsUnresolvableParents)
{
    const struct {
        const char* in;
        const char* expected;
    } cases[] = {
        {"a/./b//c/", "a/b/c"},
        {"a\\b\\..\\c", "a/c"},
        {"/x/y", "/x/y"},
        {"\\\\server\\share", "/server/share"},
        {"C:\\", "C:/"},
        {"C:", "C:/"},
        {"C:\\a\\..", "C:/"},
        {"../a", "a"},
        {"a/../../b", "b"},
        {"/", "."},
        {".", "."},
        {"", "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(OVUtil::normalisePath(c.in), c.expected);
    }
}

TEST(DirectoryPaths, FormatAndParent)
{
    EXPECT_EQ(OVUtil::formatDirectoryPath(""), "");
    EXPECT_EQ(OVUtil::formatDirectoryPath("a\\b"), "a/b/");
    EXPECT_EQ(OVUtil::formatDirectoryPath("a/b/"), "a/b/");

    const struct {
        const char* in;
        const char* expected;
    } cases[] = {
        {"D:/Game/bin/app.exe", "D:/Game/bin/"},
        {"/opt/game/seaclient", "/opt/game/"},
        {"/seaclient", "/"},
        {"a\\b\\app", "a/b/"},
        {"a/b/", "a/b/"},
        {"app.exe", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(OVUtil::getDirectoryPath(c.in), c.expected);
    }
}

} // namespace
