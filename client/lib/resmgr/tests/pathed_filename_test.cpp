#include "resmgr/pathed_filename.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "cstdmf/executable_path.h"
#include "cstdmf/tests/temp_dir.h"
#include "resmgr/internal/known_folders.h"
#include "resmgr/ov_resource.h"
#include "resmgr/standard_directories.h"
#include "resmgr/tests/memory_section.h"
#include "test_support.h"

namespace {

using namespace ResMgrTest;
using OVTest::MemorySection;
using OVTest::TempDir;

// Standard directories and version strings are fixed once per process, so
// tests that fix them run in a child of their own.
#define IN_CHILD(body)                                             \
    EXPECT_EXIT(                                                   \
        {                                                          \
            ::dup2(STDERR_FILENO, STDOUT_FILENO);                  \
            body std::exit(::testing::Test::HasFailure() ? 1 : 0); \
        },                                                         \
        ::testing::ExitedWithCode(0), "")

TEST(PathedFilenameTest, BaseNamesMatchExactly)
{
    const std::pair<std::string, PathedFilename::PathBase> known[] = {
        {"APP_DATA", PathedFilename::APP_DATA},
        {"LOCAL_APP_DATA", PathedFilename::LOCAL_APP_DATA},
        {"ROAMING_APP_DATA", PathedFilename::ROAMING_APP_DATA},
        {"MY_DOCS", PathedFilename::MY_DOCS},
        {"MY_PICTURES", PathedFilename::MY_PICTURES},
        {"CWD", PathedFilename::CWD},
        {"EXE_PATH", PathedFilename::EXE_PATH},
        {"RES_TREE", PathedFilename::RES_TREE},
    };
    ScopedCapture capture;
    for (const auto& [name, base] : known)
        EXPECT_EQ(PathedFilename::getPathBase(name), base) << name;
    EXPECT_TRUE(capture.records().empty());

    EXPECT_EQ(PathedFilename::getPathBase("my_pictures"), PathedFilename::EXE_PATH);
    EXPECT_EQ(PathedFilename::getPathBase(""), PathedFilename::EXE_PATH);
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, Logging::Level::Error);
    EXPECT_EQ(records[0].category, "Other");
    EXPECT_EQ(records[0].text, "PathedFilename::getPathBase: unknown base path type 'my_pictures'.\n");
    EXPECT_EQ(records[1].text, "PathedFilename::getPathBase: unknown base path type ''.\n");
}

// Every standard directory below a home of the test's own.
class StandardDirectoriesTest : public ::testing::Test {
protected:
    void useHome()
    {
        ::setenv("HOME", home_.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_.path() / "cfg").c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
        home_.write("cfg/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Pics\"\n");
    }
    std::string home() const { return home_.path().string(); }

    TempDir home_;
    TempDir res_;
};

TEST_F(StandardDirectoriesTest, BaseDirectories)
{
    IN_CHILD({
        useHome();
        OVResource::init(res_.path().string(), false);
        using P = PathedFilename;
        EXPECT_EQ(P::getBaseDirectory(P::APP_DATA), home() + "/cfg//seaclient/seaclient/");
        EXPECT_EQ(P::getBaseDirectory(P::ROAMING_APP_DATA), P::getBaseDirectory(P::APP_DATA));
        EXPECT_EQ(P::getBaseDirectory(P::LOCAL_APP_DATA), home() + "/.local/share//seaclient/seaclient/");
        EXPECT_EQ(P::getBaseDirectory(P::MY_DOCS), home() + "/Documents/");
        EXPECT_EQ(P::getBaseDirectory(P::MY_PICTURES), home() + "/Pics/");
        EXPECT_TRUE(std::filesystem::is_directory(home() + "/Pics")); // made when missing
        EXPECT_EQ(P::getBaseDirectory(P::CWD), std::filesystem::current_path().string() + "/");
        EXPECT_EQ(P::getBaseDirectory(P::EXE_PATH), OVUtil::getExecutableDirectory());
        EXPECT_EQ(P::getBaseDirectory(P::RES_TREE), res_.path().string() + "/");
        EXPECT_EQ(P::getBaseDirectory(static_cast<P::PathBase>(7)), "");
        EXPECT_EQ(P::getBaseDirectory(static_cast<P::PathBase>(9)), "");

        MemorySection shots("shots");
        shots.set("pathBase", "MY_PICTURES");
        EXPECT_EQ(PathedFilename(shots.section(), "default").resolveName(), home() + "/Pics/shots");
        OVResource::fini();
        EXPECT_EQ(P::getBaseDirectory(P::RES_TREE), "");
    });
}

TEST_F(StandardDirectoriesTest, AMissingFolderStaysMissing)
{
    IN_CHILD({
        ::unsetenv("HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        ScopedCapture capture;
        EXPECT_EQ(getDocumentsDirectory(), "");
        EXPECT_EQ(getDocumentsDirectory(), "");
        EXPECT_TRUE(loggedOnce(capture, "OVResource: Couldn't locate My Documents directory: 0x80070003\n",
                               Logging::Level::Info));
        EXPECT_EQ(getStandardDirectoryPath("nothing", 12345), "");
        EXPECT_TRUE(loggedOnce(capture, "Couldn't locate nothing directory: 0x80070057\n", Logging::Level::Info));
    });
}

TEST(PathedFilenameTest, ResolvesAgainstTheBaseAndNormalises)
{
    IN_CHILD({
        TempDir res;
        OVResource::init(res.path().string(), false);
        const std::string exeDir = OVUtil::getExecutableDirectory();
        EXPECT_EQ(PathedFilename("a/./b//c.log", PathedFilename::EXE_PATH).resolveName(), exeDir + "a/b/c.log");
        EXPECT_EQ(PathedFilename("/x/../y.log", PathedFilename::MY_DOCS).resolveName(), "/y.log");
        EXPECT_EQ(PathedFilename("C:/logs/z.log", PathedFilename::EXE_PATH).resolveName(), "C:/logs/z.log");
        EXPECT_EQ(PathedFilename("", PathedFilename::EXE_PATH).resolveName(), ".");
        OVResource::fini();
    });
}

TEST(PathedFilenameTest, InitFromSection)
{
    ScopedCapture capture;
    const PathedFilename none(DataSectionPtr(), "default.log");
    EXPECT_EQ(none.fileName(), "default.log");
    EXPECT_EQ(none.pathBase(), PathedFilename::EXE_PATH);
    EXPECT_TRUE(capture.records().empty());

    MemorySection shots("shots");
    shots.set("pathBase", "MY_PICTURES");
    const PathedFilename pictures(shots.section(), "default");
    EXPECT_EQ(pictures.fileName(), "shots");
    EXPECT_EQ(pictures.pathBase(), PathedFilename::MY_PICTURES);

    // Without "pathBase" the unknown name is reported and the default kept.
    const PathedFilename plain(MemorySection("").section(), "kept");
    EXPECT_EQ(plain.fileName(), "kept");
    EXPECT_EQ(plain.pathBase(), PathedFilename::EXE_PATH);
    EXPECT_EQ(capture.matching("unknown base path type ''").size(), 1u);
}

TEST(KnownFoldersTest, UserDirsFileLines)
{
    const std::string content =
        "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
        "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_PICTURES_DIR=\"/srv/pics\"\n";
    EXPECT_EQ(KnownFolders::userDirFromFile(content, "XDG_DOCUMENTS_DIR", "/home/u"), "/home/u/Docs");
    EXPECT_EQ(KnownFolders::userDirFromFile(content, "XDG_PICTURES_DIR", "/home/u"), "/srv/pics");
    EXPECT_EQ(KnownFolders::userDirFromFile(content, "XDG_MUSIC_DIR", "/home/u"), "");
    EXPECT_EQ(KnownFolders::userDirFromFile("XDG_DOCUMENTS_DIR=unquoted\n", "XDG_DOCUMENTS_DIR", "/h"), "");
}

} // namespace
