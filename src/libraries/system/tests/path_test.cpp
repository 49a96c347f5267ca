#include "system/path.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

namespace System {
namespace {

std::u16string cwd()
{
    const std::string native = boost::filesystem::current_path().string();
    return std::u16string(native.begin(), native.end());
}

TEST(PathTest, RootsAreOneSeparatorOrADriveWithItsSeparator)
{
    struct Case {
        std::u16string text;
        bool root;
    };
    for (const Case& c : {Case{u"/", true}, Case{u"\\", true}, Case{u"C:\\", true}, Case{u"\\\\?\\C:\\", true},
                          Case{u"/a", false}, Case{u"C:", false}, Case{u"C:\\a", false}, Case{u"", false}}) {
        EXPECT_EQ(Path(c.text).isRoot(), c.root) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(PathTest, ParentsAreTakenOfTheNormalForm)
{
    EXPECT_EQ(Path(u"/a/b/../c/file").parent().text(), u"/a/c");
    EXPECT_EQ(Path(u"\\a\\b\\..\\c\\file").parent().text(), u"/a/c");
    EXPECT_EQ(Path(u"/games/gc/./kpz.exe").parent().text(), u"/games/gc");
    EXPECT_EQ(Path(u"/../../x").parent().text(), u"/");
    EXPECT_EQ(Path(u"kpz.exe").parent().text(), cwd());
    EXPECT_EQ(Path(u"/").parent().text(), u"/");
}

TEST(PathTest, AppendDropsTheRightSidesTrailingSeparators)
{
    EXPECT_EQ(Path(u"/games/gc").append(u"logs/").text(), u"/games/gc/logs");
    EXPECT_EQ(Path(u"/games/gc/").append(std::string_view("logs\\\\")).text(), u"/games/gc/logs");
}

TEST(PathTest, TextRaisesTheDriveLetterAndFileNameIsTheLastElement)
{
    EXPECT_EQ(Path(u"c:").text(), u"C:");
    EXPECT_EQ(Path(u"\\\\?\\c:\\x").text(), u"\\\\?\\C:\\x");
    EXPECT_EQ(Path(u"/a/kpz.exe").fileName(), u"kpz.exe");
    Path trailing(u"/a/b//");
    trailing.removeTrailingSeparators();
    EXPECT_EQ(trailing.text(), u"/a/b");
}

} // namespace
} // namespace System
