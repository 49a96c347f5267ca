#include "cstdmf/numbered_file_rotation.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

using OVTest::TempDir;
using Files = std::set<std::string>;

TEST(NumberedFileRotationTest, ShiftsEveryCopyAndDropsTheOldest)
{
    TempDir dir;
    dir.write("logs/browser.log", "now");
    for (int k = 1; k <= 4; ++k)
        dir.write("logs/browser_" + std::to_string(k) + ".log", "copy" + std::to_string(k));

    OVUtil::numberedFileName(dir.file("logs/browser.log"), 4);

    EXPECT_EQ(dir.files(),
              (Files{"logs/browser_1.log", "logs/browser_2.log", "logs/browser_3.log", "logs/browser_4.log"}));
    EXPECT_EQ(OVTest::readFile(dir.file("logs/browser_1.log")), "now");
    EXPECT_EQ(OVTest::readFile(dir.file("logs/browser_2.log")), "copy1");
    EXPECT_EQ(OVTest::readFile(dir.file("logs/browser_3.log")), "copy2");
    EXPECT_EQ(OVTest::readFile(dir.file("logs/browser_4.log")), "copy3");
}

TEST(NumberedFileRotationTest, GapsInTheCopiesStayGaps)
{
    TempDir dir;
    dir.write("a.log", "now");
    dir.write("a_2.log", "copy2");

    OVUtil::numberedFileName(dir.file("a.log"), 3);

    EXPECT_EQ(dir.files(), (Files{"a_1.log", "a_3.log"}));
    EXPECT_EQ(OVTest::readFile(dir.file("a_3.log")), "copy2");
}

TEST(NumberedFileRotationTest, OneCopyReplacesThePreviousCopy)
{
    TempDir dir;
    dir.write("a.log", "now");
    dir.write("a_1.log", "old");

    OVUtil::numberedFileName(dir.file("a.log"), 1);

    EXPECT_EQ(dir.files(), Files{"a_1.log"});
    EXPECT_EQ(OVTest::readFile(dir.file("a_1.log")), "now");
}

TEST(NumberedFileRotationTest, NoCopiesDeletesTheFile)
{
    TempDir dir;
    dir.write("a.log", "now");
    dir.write("a_1.log", "old");

    OVUtil::numberedFileName(dir.file("a.log"), 0);

    EXPECT_EQ(dir.files(), Files{"a_1.log"});
}

TEST(NumberedFileRotationTest, AMissingFileLeavesNoFirstCopy)
{
    TempDir dir;
    dir.write("a_1.log", "old");

    OVUtil::numberedFileName(dir.file("a.log"), 2);

    EXPECT_EQ(dir.files(), Files{"a_2.log"});
}

TEST(NumberedFileRotationTest, BackSlashesSeparateDirectories)
{
    TempDir dir;
    dir.write("logs/b.log", "now");
    std::string path = dir.file("logs/b.log");
    path[path.rfind('/')] = '\\';

    OVUtil::numberedFileName(path, 2);

    EXPECT_EQ(dir.files(), Files{"logs/b_1.log"});
}

TEST(NumberedFileRotationTest, ADotInTheDirectoryIsNoExtension)
{
    TempDir dir;
    dir.write("a.b/log", "now");

    OVUtil::numberedFileName(dir.file("a.b/log"), 2);

    EXPECT_EQ(dir.files(), Files{"a.b/log_1."});
}

TEST(NumberedFileRotationTest, ANameWithoutDirectoryStaysInTheWorkingDirectory)
{
    TempDir dir;
    dir.write("work/a.log", "now");
    dir.write("work/a_1.log", "old");
    OVTest::ScopedWorkingDirectory cwd(dir.path() / "work");

    OVUtil::numberedFileName("a.log", 2);

    EXPECT_EQ(dir.files(), (Files{"work/a_1.log", "work/a_2.log"}));
    EXPECT_EQ(OVTest::readFile(dir.file("work/a_1.log")), "now");
}

} // namespace
