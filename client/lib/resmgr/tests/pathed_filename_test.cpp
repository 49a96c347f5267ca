#include "resmgr/pathed_filename.h"

#include <gtest/gtest.h>

#include "cstdmf/executable_path.h"
#include "cstdmf/tests/app_log_capture.h"
#include "resmgr/internal/known_folders.h"
#include "resmgr/ov_resource.h"
#include "resmgr/tests/memory_section.h"

namespace {

using OVTest::MemorySection;

TEST(PathedFilenameTest, BaseNamesMatchExactly)
{
    const std::pair<std::string, PathedFilename::PathBase> known[] = {
        {"APP_DATA", PathedFilename::APP_DATA}, {"LOCAL_APP_DATA", PathedFilename::LOCAL_APP_DATA},
        {"ROAMING_APP_DATA", PathedFilename::ROAMING_APP_DATA}, {"MY_DOCS", PathedFilename::MY_DOCS},
        {"MY_PICTURES", PathedFilename::MY_PICTURES}, {"CWD", PathedFilename::CWD},
        {"EXE_PATH", PathedFilename::EXE_PATH}, {"RES_TREE", PathedFilename::RES_TREE},
    };
    OVTest::AppLogCapture capture;
    for (const auto& [name, base] : known) {
        EXPECT_EQ(PathedFilename::getPathBase(name), base) << name;
    }
    EXPECT_TRUE(capture.records().empty());

    EXPECT_EQ(PathedFilename::getPathBase("my_pictures"), PathedFilename::EXE_PATH);
    EXPECT_EQ(PathedFilename::getPathBase(""), PathedFilename::EXE_PATH);
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, Logging::Level::Error);
    EXPECT_EQ(records[0].text, "PathedFilename::getPathBase: unknown base path type 'my_pictures'.\n");
    EXPECT_EQ(records[1].text, "PathedFilename::getPathBase: unknown base path type ''.\n");
}

TEST(PathedFilenameTest, BaseDirectories)
{
    using P = PathedFilename;
    EXPECT_EQ(P::getBaseDirectory(P::EXE_PATH), OVUtil::getExecutableDirectory());
    EXPECT_EQ(P::getBaseDirectory(P::APP_DATA), P::getBaseDirectory(P::ROAMING_APP_DATA));
    EXPECT_EQ(P::getBaseDirectory(P::MY_DOCS), KnownFolders::documents());
    EXPECT_EQ(P::getBaseDirectory(P::RES_TREE), "");
    EXPECT_EQ(P::getBaseDirectory(static_cast<P::PathBase>(7)), "");
    EXPECT_EQ(P::getBaseDirectory(static_cast<P::PathBase>(9)), "");
    const std::string cwd = P::getBaseDirectory(P::CWD);
    ASSERT_FALSE(cwd.empty());
    EXPECT_EQ(cwd.back(), '/');
}

TEST(PathedFilenameTest, ResolvesAgainstTheBaseAndNormalises)
{
    const std::string exeDir = OVUtil::getExecutableDirectory();
    EXPECT_EQ(PathedFilename("a/./b//c.log", PathedFilename::EXE_PATH).resolveName(), exeDir + "a/b/c.log");
    EXPECT_EQ(PathedFilename("/x/../y.log", PathedFilename::MY_DOCS).resolveName(), "/y.log");
    EXPECT_EQ(PathedFilename("C:/logs/z.log", PathedFilename::EXE_PATH).resolveName(), "C:/logs/z.log");
}

TEST(PathedFilenameTest, InitFromSection)
{
    OVTest::AppLogCapture capture;
    const PathedFilename none(DataSectionPtr(), "default.log");
    EXPECT_EQ(none.fileName(), "default.log");
    EXPECT_EQ(none.pathBase(), PathedFilename::EXE_PATH);
    EXPECT_TRUE(capture.records().empty());

    auto* section = new MemorySection("shots");
    DataSectionPtr sectionPtr(section);
    section->set("pathBase", "MY_PICTURES");
    const PathedFilename shots(sectionPtr, "default");
    EXPECT_EQ(shots.fileName(), "shots");
    EXPECT_EQ(shots.pathBase(), PathedFilename::MY_PICTURES);
    EXPECT_EQ(shots.resolveName(), KnownFolders::pictures() + "shots");
}

TEST(KnownFoldersTest, UserDirsFileLines)
{
    const std::string content = "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_PICTURES_DIR=\"/srv/pics\"\n";
    EXPECT_EQ(KnownFolders::userDirFromFile(content, "XDG_DOCUMENTS_DIR", "/home/u"), "/home/u/Docs");
    EXPECT_EQ(KnownFolders::userDirFromFile(content, "XDG_PICTURES_DIR", "/home/u"), "/srv/pics");
    EXPECT_EQ(KnownFolders::userDirFromFile(content, "XDG_MUSIC_DIR", "/home/u"), "");
    EXPECT_EQ(KnownFolders::userDirFromFile("XDG_DOCUMENTS_DIR=unquoted\n", "XDG_DOCUMENTS_DIR", "/h"), "");
}

TEST(OVResourceTest, ProductVersionComesFromTheVersionBlock)
{
    EXPECT_EQ(OVResource::productVersion(), "0.1.0.0");
}

}  // namespace
