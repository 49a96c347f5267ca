// The ResMgr module over the harness's resource tree, which the resource
// manager mounts as its only path.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cstdmf/tests/scoped_capture.h"
#include "script_test_support.h"

namespace {

using ScriptTest::eval;
using ScriptTest::run;

using ScriptTest::Case;
using ScriptTest::expectAll;

class ResMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder of its own per test, so tests in one process never meet.
        folder_ = std::string("resmgr_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(native(""));
        writeFile("settings.xml", "<settings><speed>3</speed></settings>");
        ASSERT_EQ(run("import ResMgr\nfolder = '" + folder_ + "'"), "");
    }

    std::filesystem::path native(const std::string& name) const
    {
        return std::filesystem::path(ScriptTest::resourceRoot()) / folder_ / name;
    }

    void writeFile(const std::string& name, const std::string& content) const
    {
        std::ofstream(native(name), std::ios::binary) << content;
    }

    std::string readFile(const std::string& name) const
    {
        std::ifstream stream(native(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), {});
    }

    std::string folder_;
};

TEST_F(ResMgrTest, KindsOfPaths)
{
    expectAll({
        {"ResMgr.isDir(folder), ResMgr.isFile(folder)", "(1, 0)"},
        {"ResMgr.isFile(folder + '/settings.xml'), ResMgr.isDir(folder + '/settings.xml')", "(1, 0)"},
        {"ResMgr.isFile(folder + '/missing'), type(ResMgr.isDir(folder))", "(0, <type 'int'>)"},
        {"ResMgr.isDir(5)", "TypeError: () argument 1 must be set to a string."},
        {"ResMgr.isDir()", "TypeError: isDir() expects 1 argument of type OV::string"},
        {"ResMgr.isUnsignedFilesystemsAllowed()", "True"},
    });
}

TEST_F(ResMgrTest, OpeningSections)
{
    expectAll({
        {"ResMgr.openSection(folder + '/settings.xml').readInt('speed')", "3"},
        {"ResMgr.openSection(folder + '/settings.xml/speed').asInt", "3"},
        {"ResMgr.openSection(folder + '/missing.xml')", "None"},
        {"ResMgr.openSection(folder + '/settings.xml', 1, 2)",
         "TypeError: openSection() expects between 1 and 2 arguments of types OV::string, bool"},
        {"ResMgr.openSection(folder + '/settings.xml', 'maybe')",
         "TypeError: () argument 2 optionally must be set to a bool"},
        {"ResMgr.openSection(folder + '/settings.xml/new/part', True).name", "'part'"},
        {"ResMgr.root.readInt(folder + '/settings.xml/speed')", "3"},
    });
    ASSERT_EQ(run("binary = ResMgr.openBinarySection(folder + '/nothing.bin')"), "");
    expectAll({
        {"binary.name == folder + '/nothing.bin', binary.asBinary", "(True, '')"},
        {"ResMgr.openBinarySection(folder + '/settings.xml').readInt('speed')", "3"},
    });
}

TEST_F(ResMgrTest, SavingLoadedSections)
{
    Logging::testing::ScopedCapture capture;
    expectAll({
        {"ResMgr.save('never.xml')", "IOError: Save of never.xml failed"},
    });
    EXPECT_EQ(capture.matching("OVResource::saveSection: never.xml not in census").size(), 1u);

    ASSERT_EQ(run("settings = ResMgr.openSection(folder + '/settings.xml')\n"
                  "settings.writeFloat('speed', 1.5)\n"
                  "ResMgr.save(folder + '/settings.xml')"),
              "");
    EXPECT_NE(readFile("settings.xml").find("<speed>\t1.5000\t</speed>"), std::string::npos)
        << readFile("settings.xml");
}

TEST_F(ResMgrTest, PurgedFilesAreReadAfresh)
{
    ASSERT_EQ(run("held = ResMgr.openSection(folder + '/settings.xml')"), "");
    writeFile("settings.xml", "<settings><speed>4</speed></settings>");
    expectAll({
        {"ResMgr.openSection(folder + '/settings.xml').readInt('speed')", "3"},
        {"ResMgr.purge(''), ResMgr.purge(folder + '/settings.xml')", "(None, None)"},
        {"ResMgr.openSection(folder + '/settings.xml').readInt('speed'), held.readInt('speed')", "(4, 3)"},
        {"ResMgr.purgeAll(1)", "TypeError: purgeAll() takes no arguments."},
        {"ResMgr.purgeAll()", "None"},
    });
}

TEST_F(ResMgrTest, RemovingAndRenaming)
{
    writeFile("old.txt", "x");
    expectAll({
        {"ResMgr.rename(folder + '/old.txt', folder + '/new.txt')", "True"},
        {"ResMgr.isFile(folder + '/new.txt'), ResMgr.isFile(folder + '/old.txt')", "(1, 0)"},
        {"ResMgr.rename(folder + '/old.txt', folder + '/other.txt')",
         "IOError: Renaming of " + folder_ + "/old.txt to " + folder_ + "/other.txt failed"},
        {"ResMgr.remove(folder + '/new.txt'), ResMgr.isFile(folder + '/new.txt')", "(True, 0)"},
        {"ResMgr.remove(folder + '/new.txt')", "IOError: Removing of " + folder_ + "/new.txt failed"},
    });
}

TEST_F(ResMgrTest, ResolvingPaths)
{
    const std::string root = std::filesystem::path(ScriptTest::resourceRoot()).lexically_normal().string();
    expectAll({
        {"ResMgr.resolveToAbsolutePath('/x/../y')", "u'/y'"},
        {"ResMgr.resolveToAbsolutePath('C:/x/../y')", "u'C:/y'"},
        {"ResMgr.resolveToAbsolutePath(folder + '/./settings.xml')", "u'" + root + "/" + folder_ + "/settings.xml'"},
        {"ResMgr.resolveToAbsolutePath(folder)", "u'" + root + "/" + folder_ + "'"},
        {"ResMgr.resolveToAbsolutePath(folder + '/not/there/../here.xml')",
         "u'" + root + "/" + folder_ + "/not/here.xml'"},
    });
}

// Queries through the module see only the mounted tree: a file beside it,
// reached by ".." or by its absolute path, is not there for scripts.
TEST_F(ResMgrTest, PathsOutsideTheTreeFindNothing)
{
    const std::filesystem::path root = std::filesystem::path(ScriptTest::resourceRoot()).lexically_normal();
    const std::filesystem::path outside = root.parent_path() / (root.filename().string() + "_outside");
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "secret.txt") << "s";
    const std::string up = "'../" + outside.filename().string();
    const std::string absolute = "'" + outside.string();
    expectAll({
        {"ResMgr.isFile(" + up + "/secret.txt'), ResMgr.isDir(" + up + "')", "(0, 0)"},
        {"ResMgr.isFile(" + absolute + "/secret.txt'), ResMgr.isDir(" + absolute + "')", "(0, 0)"},
        {"ResMgr.isFile(folder + '/../../" + outside.filename().string() + "/secret.txt')", "0"},
        {"ResMgr.resolveToAbsolutePath(" + up + "/secret.txt')", "u''"},
        {"ResMgr.openSection(" + up + "/secret.txt')", "None"},
        {"ResMgr.openSection(" + absolute + "/secret.txt')", "None"},
        {"ResMgr.isFile(folder + '/../' + folder + '/settings.xml')", "1"},
    });
    std::filesystem::remove_all(outside);
}

} // namespace
