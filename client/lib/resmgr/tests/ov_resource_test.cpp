#include "resmgr/ov_resource.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "cstdmf/error_message.h"
#include "cstdmf/executable_path.h"
#include "cstdmf/tests/temp_dir.h"
#include "resmgr/data_section_cache.h"
#include "resmgr/data_section_census.h"
#include "resmgr/dir_section.h"
#include "resmgr/multi_file_system.h"
#include "test_support.h"

namespace {

using namespace ResMgrTest;
using OVTest::ScopedWorkingDirectory;
using OVTest::TempDir;

// The resource manager over `res` of a fresh directory, started from the
// `res` text and finished with the test.
class OVResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir_.path() / "res");
        OVResource::init(res(), false);
    }
    void TearDown() override { OVResource::fini(); }

    std::string res() const { return under("res"); }
    std::string under(const std::string& name) const { return dir_.path().string() + "/" + name; }
    static OVResource& resource() { return *OVResource::instance(); }

    TempDir dir_;
};

// Lets a fatal error end the child with its text on standard error.
void exitOnCriticalMessage()
{
    ErrorMessageHelper::criticalCallback = [](const ErrorMessageHelper&, const char* text) {
        [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
        ::_exit(7);
    };
}

TEST(OVResourceStartTest, ResPiecesMountFromLastToFirst)
{
    TempDir dir;
    const std::string a = dir.file("a"), b = dir.file("b"), c = dir.file("c");
    OVResource::init(a + ";" + b + ";" + c, false);
    EXPECT_EQ(OVResource::instance()->fileSystemsManager->mountedPaths(), (std::vector<std::string>{c, b, a}));
    // The first writable directory receives new directories.
    EXPECT_EQ(OVResource::instance()->fileSystemsManager->defaultFileSystemId(), 1);
    EXPECT_EQ(OVResource::instance()->executableDirectory, OVUtil::getExecutableDirectory());
    EXPECT_EQ(DataSectionCache::instance()->maxBytes(), 102400u);
    EXPECT_EQ(OVResource::instance()->rootSection->sectionName(), "root");
    OVResource::fini();
    EXPECT_EQ(OVResource::instance(), nullptr);
}

TEST(OVResourceStartTest, AnEmptyPieceStopsTheSwitchAndPathsXmlTakesOver)
{
    TempDir dir;
    dir.write("paths.xml", "<root><Paths><Path>fromxml</Path></Paths></root>");
    ScopedWorkingDirectory here(dir.path());
    ScopedCapture capture;
    OVResource::init(dir.file("a") + ";", false);
    EXPECT_EQ(OVResource::instance()->fileSystemsManager->mountedPaths(),
              std::vector<std::string>{dir.path().string() + "/fromxml"});
    EXPECT_TRUE(
        loggedOnce(capture, "No empty path is allowed. Use '.' as a 'current directory'\n", Logging::Level::Error));
    EXPECT_TRUE(
        loggedOnce(capture, "Loading paths xml '" + dir.path().string() + "/paths.xml'...\n", Logging::Level::Debug));
    OVResource::fini();
}

TEST(OVResourceStartTest, SafeModeAppliesToPathsXml)
{
    TempDir dir;
    dir.write("paths.xml", "<root><Paths><Path>res</Path><Path>unused</Path></Paths></root>");
    ScopedWorkingDirectory here(dir.path());
    EXPECT_EXIT(
        {
            exitOnCriticalMessage();
            OVResource::init("", true);
        },
        ::testing::ExitedWithCode(7), "No resource paths are loaded from command line or paths.xml\n");
}

TEST(OVResourceStartTest, NothingMountedAnywhereIsFatal)
{
    TempDir dir;
    ScopedWorkingDirectory here(dir.path());
    EXPECT_EXIT(
        {
            exitOnCriticalMessage();
            OVResource::init("", false);
        },
        ::testing::ExitedWithCode(7),
        "No resource paths are loaded from command line or paths.xml\n" + OVUtil::getExecutableDirectory());

    dir.write("paths.xml", "<root><Paths><Path>res<realm>other</realm></Path></Paths></root>");
    EXPECT_EXIT(
        {
            exitOnCriticalMessage();
            OVResource::init("", false);
        },
        ::testing::ExitedWithCode(7), "No resource paths are loaded");
}

TEST_F(OVResourceTest, PathsXmlOfTheExecutableDirectoryIsTheLastResort)
{
    TempDir cwd;
    TempDir exe;
    exe.write("paths.xml", "<root><Paths><Path>res</Path></Paths></root>");
    OVResource& r = resource();
    r.fileSystemsManager->removeFilesystem(1);
    r.executableDirectory = exe.path().string() + "/";
    ScopedWorkingDirectory here(cwd.path());
    ScopedCapture capture;
    EXPECT_TRUE(OVResource::loadDefaultPaths());
    EXPECT_TRUE(loggedOnce(capture, "Invalid paths xml '" + cwd.path().string() + "/paths.xml': file not found\n",
                           Logging::Level::Error));
    EXPECT_EQ(r.fileSystemsManager->mountedPaths(), std::vector<std::string>{exe.path().string() + "/res"});

    exe.write("broken/paths.xml", "not xml");
    EXPECT_EQ(OVResource::loadPathsXML(exe.path().string() + "/broken/"), -1);
    EXPECT_TRUE(loggedOnce(capture, "/broken/paths.xml': not an xml file\n", Logging::Level::Error));
    exe.write("nopaths/paths.xml", "<root><Path>x</Path></root>");
    EXPECT_EQ(OVResource::loadPathsXML(exe.path().string() + "/nopaths/"), -1);
}

TEST_F(OVResourceTest, SectionsAreSharedUntilPurged)
{
    dir_.write("res/cfg.xml", "<cfg><v>1</v></cfg>");
    DataSectionPtr first = OVResource::openSection("cfg.xml");
    ASSERT_TRUE(first);
    EXPECT_EQ(OVResource::openSection("cfg.xml").get(), first.get());

    dir_.write("res/cfg.xml", "<cfg><v>2</v></cfg>");
    DataSectionCache::instance()->clear();
    EXPECT_EQ(OVResource::openSection("cfg.xml").get(), first.get()); // alive in the census
    EXPECT_EQ(OVResource::openSection("cfg.xml")->readInt("v"), 1);

    OVResource::purge(""); // nothing
    OVResource::purge("never/loaded.xml");
    EXPECT_EQ(OVResource::openSection("cfg.xml").get(), first.get());
    OVResource::purge("cfg.xml");
    EXPECT_EQ(OVResource::openSection("cfg.xml")->readInt("v"), 2);

    OVResource::purgeAll();
    dir_.write("res/cfg.xml", "<cfg><v>3</v></cfg>");
    EXPECT_EQ(OVResource::openSection("cfg.xml")->readInt("v"), 3);
}

TEST_F(OVResourceTest, RecursivePurgeReachesEveryFileBelow)
{
    dir_.write("res/d/a.xml", "<a>1</a>");
    dir_.write("res/d/e/b.xml", "<b>1</b>");
    DataSectionPtr a = OVResource::openSection("d/a.xml");
    DataSectionPtr b = OVResource::openSection("d/e/b.xml");
    dir_.write("res/d/a.xml", "<a>2</a>");
    dir_.write("res/d/e/b.xml", "<b>2</b>");
    OVResource::purge("d", true);
    EXPECT_EQ(OVResource::openSection("d/a.xml")->asInt(0), 2);
    EXPECT_EQ(OVResource::openSection("d/e/b.xml")->asInt(0), 2);
}

TEST_F(OVResourceTest, BrokenXmlIsNothing)
{
    dir_.write("res/broken.xml", "<a><b></a>");
    EXPECT_EQ(OVResource::openSection("broken.xml"), nullptr);
    EXPECT_EQ(OVResource::openSection("missing.xml"), nullptr);
}

TEST_F(OVResourceTest, NewFilesAndSavedSections)
{
    DataSectionPtr file = OVResource::openSection("x.xml", true);
    ASSERT_TRUE(file);
    file->openSection("name", true)->setString("Bob");
    ASSERT_TRUE(file->save());
    EXPECT_EQ(dir_.read("res/x.xml"), "<x.xml>\n\t<name>\tBob\t</name>\n</x.xml>\n");

    dir_.write("res/sub/y.xml", "<y><v>1</v></y>");
    DataSectionPtr y = OVResource::openSection("sub/y.xml");
    y->openSection("v", true)->setInt(9);
    // A loaded section is written back to its own file.
    EXPECT_TRUE(OVResource::saveSection("sub/y.xml"));
    EXPECT_EQ(dir_.read("res/sub/y.xml"), "<y.xml>\n\t<v>\t9\t</v>\n</y.xml>\n");
    EXPECT_FALSE(std::filesystem::exists(under("res/y.xml")));

    ScopedCapture capture;
    EXPECT_FALSE(OVResource::saveSection("not/loaded.xml"));
    EXPECT_TRUE(loggedOnce(capture, "OVResource::saveSection: not/loaded.xml not in census\n", Logging::Level::Info));
}

TEST_F(OVResourceTest, StringIdsKeepTheirTexts)
{
    const StringID lower = OVResource::resourceIdOf("a/b");
    EXPECT_EQ(lower, Murmur3Hasher::hashText("a/b"));
    EXPECT_NE(OVResource::resourceIdOf("A/B"), lower);
    EXPECT_EQ(OVResource::resourceIdOf("a/b"), lower);
    EXPECT_EQ(resource().prototypeDatabase.strings().find(lower), "a/b");
    EXPECT_EQ(resource().prototypeDatabase.strings().size(), 2u);
}

TEST_F(OVResourceTest, ResourceIdsOpenTheirSections)
{
    dir_.write("res/models/ship.xml", "<ship>1</ship>");
    const ResourceID id = resource().prototypeDatabase.pathsStorage().addPath("models/ship.xml");
    EXPECT_EQ(OVResource::findPrototype(id)->asInt(0), 1);
    EXPECT_EQ(OVResource::findPrototype(12345), nullptr);
}

TEST_F(OVResourceTest, ALoopOfParentIdsEnds)
{
    char nameA[] = "a";
    char nameB[] = "b";
    std::vector<resmgr::PathInfoPrototype> stored(2);
    stored[0] = {1, 2, {2, 0, nameA}};
    stored[1] = {2, 1, {2, 0, nameB}};
    resmgr::PathsStorage& storage = resource().prototypeDatabase.pathsStorage();
    storage.loadStatic({2, 0, stored.data()});
    ScopedCapture capture;
    EXPECT_EQ(OVResource::findPrototype(1), nullptr);
    EXPECT_EQ(capture.matching("is too long").size(), 1u);
}

TEST_F(OVResourceTest, AbsolutePathsOfResources)
{
    dir_.write("res/dir/file.txt", "x");
    std::string path = "dir";
    EXPECT_EQ(OVResource::resolveToAbsolutePath(path), FileType::Directory);
    EXPECT_EQ(path, res() + "/dir\\");
    path = "dir/file.txt";
    EXPECT_EQ(OVResource::resolveToAbsolutePath(path), FileType::File);
    EXPECT_EQ(path, res() + "/dir/file.txt");
    path = under("res/dir");
    EXPECT_EQ(OVResource::resolveToAbsolutePath(path), FileType::Directory);
    EXPECT_EQ(path, under("res/dir") + "\\");
    path = "missing";
    EXPECT_EQ(OVResource::resolveToAbsolutePath(path), FileType::NotFound);
    EXPECT_EQ(path, "missing");

    EXPECT_EQ(OVResource::resolveFilename("dir\\file.txt"), res() + "/dir/file.txt");
    EXPECT_EQ(OVResource::resolveFilename("new/file.txt"), res() + "/new/file.txt"); // where it would be written
}

TEST_F(OVResourceTest, PathsRelativeToTheTree)
{
    EXPECT_EQ(OVResource::dissolveFilename(res()), "");
    EXPECT_EQ(OVResource::dissolveFilename(res() + "/"), "");
    EXPECT_EQ(OVResource::dissolveFilename(res() + "\\a\\b.xml"), "a/b.xml");
    EXPECT_EQ(OVResource::dissolveFilename("rel\\path/"), "rel/path");
    EXPECT_EQ(OVResource::dissolveFilename(""), "");
    // A mounted path holds only paths below it, not a longer name beside it.
    EXPECT_EQ(OVResource::dissolveFilename(res() + "ources/a.xml"), res() + "ources/a.xml");
}

TEST_F(OVResourceTest, DirectoriesOfAPath)
{
    EXPECT_TRUE(OVResource::ensurePathExists("x/y/file.txt", false));
    EXPECT_TRUE(std::filesystem::is_directory(under("res/x/y")));
    EXPECT_FALSE(std::filesystem::exists(under("res/x/y/file.txt")));
    EXPECT_FALSE(OVResource::ensurePathExists("", false));
    EXPECT_TRUE(OVResource::ensurePathExists(under("abs/dir/"), true));
    EXPECT_TRUE(std::filesystem::is_directory(under("abs/dir")));
}

TEST(OVResourcePathTest, FilePathOfAPath)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a/b/c.dds", "a/b/"}, {"a\\b\\c.dds", "a/b/"}, {"c.dds", ""},   {"/x", "/"},
        {"a/b/", "a/b/"},      {"a/b  ", "a/"},         {"a/b\\", "a/"}, {"", ""},
    };
    for (const auto& [path, directory] : cases)
        EXPECT_EQ(OVResource::getFilePath(path), directory) << path;
}

class CountingListener : public ResourceModificationListener {
public:
    void resourceChanged(const std::string&, const std::string&, int32_t) override { ++calls; }
    int calls = 0;
};

TEST_F(OVResourceTest, ListenersAreKeptOnce)
{
    CountingListener listener;
    OVResource::addModificationListener(&listener);
    OVResource::addModificationListener(&listener);
    EXPECT_EQ(resource().listeners.size(), 1u);
    OVResource::reportModifications();
    EXPECT_EQ(listener.calls, 0); // no file system here reports changes
    OVResource::removeModificationListener(&listener);
    OVResource::removeModificationListener(&listener);
    EXPECT_TRUE(resource().listeners.empty());
}

TEST(OVResourceLockTest, TheHolderMarksTheLock)
{
    OVResource::Lock lock;
    EXPECT_FALSE(lock.held());
    {
        std::lock_guard<OVResource::Lock> guard(lock);
        EXPECT_TRUE(lock.held());
    }
    EXPECT_FALSE(lock.held());
}

} // namespace
