#include "resmgr/file_systems_manager.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>

#include "cstdmf/md5.h"
#include "cstdmf/tests/temp_dir.h"
#include "resmgr/multi_file_system.h"
#include "resmgr/win_file_system.h"
#include "test_support.h"

namespace {

using namespace ResMgrTest;
using OVTest::TempDir;

std::string keyOf(const std::string& path)
{
    const std::string message = std::string(OV_PATH_KEY_SALT) + path;
    MD5::Digest digest;
    unsigned int length = 0;
    EVP_Digest(message.data(), message.size(), digest.bytes.data(), &length, EVP_md5(), nullptr);
    std::string key = digest.toHex().substr(27);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return key;
}

class FileSystemsManagerTest : public ::testing::Test {
protected:
    FileSystemsManagerPtr manager()
    {
        return FileSystemsManagerPtr(new FileSystemsManager(WinFileSystem::create("", false)));
    }
    // The directory of the paths file, with its trailing '/'.
    std::string base() const { return dir_.path().string() + "/"; }
    std::string under(const std::string& name) const { return dir_.path().string() + "/" + name; }
    bool load(const FileSystemsManagerPtr& m, std::string_view pathsXml)
    {
        return m->loadConfig(parse(pathsXml), base());
    }

    TempDir dir_;
};

TEST(FileSystemsManagerPathTest, ResolvesConfiguredPaths)
{
    const struct {
        const char* path;
        const char* base;
        const char* resolved;
    } cases[] = {
        {"res", "/tmp/t/game/", "/tmp/t/game/res"},
        {"../shared/res", "/tmp/t/game/", "/tmp/t/shared/res"},
        {"a\\b\\", "/tmp/t/", "/tmp/t/a/b"},
        {"./res/./x", "/g/", "/g/./res/./x"},   // "." components stay
        {"a//b", "/g/", "/g/a//b"},             // so do empty ones
        {"../../../../up", "/g/", "/up"},       // nothing above the root
        {"D:\\data\\", "/ignored/", "D:/data"}, // absolute: separators and the trailing one
        {"/abs/path/", "/ignored/", "/abs/path"},
        {"C:/game/../x", "/ignored/", "C:/game/../x"}, // absolute paths are taken as written
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileSystemsManager::resolvePath(c.path, c.base), c.resolved) << c.path;

    OVTest::ScopedWorkingDirectory here(std::filesystem::temp_directory_path());
    EXPECT_EQ(FileSystemsManager::resolvePath("x", ""), std::filesystem::temp_directory_path().string() + "/x");
}

TEST(FileSystemsManagerPathTest, SafeModeKeys)
{
    EXPECT_EQ(std::string_view(OV_PATH_KEY_SALT).size(), 15u);
    const std::string key = keyOf("res");
    ASSERT_EQ(key.size(), 5u);
    EXPECT_TRUE(FileSystemsManager::checkPathKey("res", key));
    EXPECT_FALSE(FileSystemsManager::checkPathKey("res", ""));
    EXPECT_FALSE(FileSystemsManager::checkPathKey("res/", key));
    std::string upper = key;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    if (upper != key) {
        EXPECT_FALSE(FileSystemsManager::checkPathKey("res", upper));
    }
}

TEST_F(FileSystemsManagerTest, MountsEntriesAgainstTheFilesDirectory)
{
    FileSystemsManagerPtr m = manager();
    ScopedCapture capture;
    EXPECT_TRUE(load(m, "<root><Paths><Path>res</Path><Path>../" + dir_.path().filename().string() +
                            "-shared/res</Path><Other>ignored</Other></Paths></root>"));
    const std::string shared = dir_.path().string() + "-shared/res";
    EXPECT_EQ(m->mountedPaths(), (std::vector<std::string>{under("res"), shared}));
    EXPECT_EQ(m->fileSystemCount(), 2u);
    EXPECT_EQ(m->idAt(0), 1);
    EXPECT_EQ(m->idAt(1), 2);
    // Directories are made where missing, and paths.xml entries are read-only.
    EXPECT_TRUE(std::filesystem::is_directory(under("res")));
    EXPECT_TRUE(std::filesystem::is_directory(shared));
    EXPECT_TRUE(m->fileSystemAt(0)->isReadOnly());
    EXPECT_EQ(m->fileSystemAt(0)->mountPath, under("res"));
    EXPECT_EQ(m->defaultFileSystemId(), -1);
    std::filesystem::remove_all(dir_.path().string() + "-shared");
}

TEST_F(FileSystemsManagerTest, RefusedEntriesFailTheLoadButNotTheOthers)
{
    FileSystemsManagerPtr m = manager();
    ScopedCapture capture;
    EXPECT_FALSE(load(m, R"(<root><Paths>
      <Path>res</Path>
      <Path>./res/../res</Path>
      <Path>res</Path>
      <Path></Path>
      <Path>1:/x<create>false</create></Path>
      <Path>other<type>ZIP</type></Path>
      <Path>after</Path>
    </Paths></root>)"));
    // "./res/../res" keeps its "." component, so it is another text.
    EXPECT_EQ(m->mountedPaths(), (std::vector<std::string>{under("res"), under("./res"), under("after")}));
    EXPECT_TRUE(loggedOnce(capture, "Invalid path '" + under("res") + "': duplicate entry\n", Logging::Level::Info));
    EXPECT_TRUE(
        loggedOnce(capture, "No empty path is allowed. Use '.' as a 'current directory'\n", Logging::Level::Error));
    EXPECT_TRUE(loggedOnce(capture, "Invalid path '1:/x': the drive letter is not a letter\n", Logging::Level::Error));
}

TEST_F(FileSystemsManagerTest, MissingPathsSectionIsAnError)
{
    FileSystemsManagerPtr m = manager();
    ScopedCapture capture;
    EXPECT_FALSE(load(m, "<root><paths><Path>res</Path></paths></root>"));
    EXPECT_TRUE(loggedOnce(capture, "Invalid paths xml: no Paths section\n", Logging::Level::Error));
    EXPECT_TRUE(m->mountedPaths().empty());
}

TEST_F(FileSystemsManagerTest, RealmsAndSafeMode)
{
    FileSystemsManagerPtr m = manager();
    ScopedCapture capture;
    EXPECT_TRUE(load(m, R"(<root><Paths>
      <Path>eu<realm>eu</realm></Path>
      <Path>all<realm>default</realm></Path>
    </Paths></root>)"));
    EXPECT_EQ(m->mountedPaths(), std::vector<std::string>{under("all")});
    EXPECT_TRUE(capture.records().empty());
    EXPECT_TRUE(m->fileSystemAt(0)->realmBound);

    m->setUnsignedFilesystemsAllowed(false);
    EXPECT_TRUE(load(m, "<root><Paths><Path>res</Path><Path>signed<key>" + keyOf("signed") +
                            "</key></Path><Path>forged<key>00000</key></Path></Paths></root>"));
    EXPECT_EQ(m->mountedPaths(), std::vector<std::string>{under("signed")});
    EXPECT_TRUE(loggedOnce(capture, "[SAFEMODE]: ignored path: res\n", Logging::Level::Info));
    EXPECT_TRUE(loggedOnce(capture, "[SAFEMODE]: ignored path: forged\n", Logging::Level::Info));
}

TEST_F(FileSystemsManagerTest, LinksTagsAndDownloadableContent)
{
    FileSystemsManagerPtr m = manager();
    OVTest::ScopedWorkingDirectory here(dir_.path());
    EXPECT_TRUE(load(m, R"(<root><Paths>
      <Path>first<links>xml;;dds</links><tag>t1;t2</tag></Path>
      <Path>second<links>xml;</links></Path>
      <Path>../dlc-dir<type>DLC</type></Path>
    </Paths></root>)"));
    EXPECT_EQ(m->links(), (std::map<std::string, int32_t>{{"", 1}, {"dds", 1}, {"xml", 2}}));
    EXPECT_EQ(m->tags(), (std::map<std::string, int32_t>{{"t1", 1}, {"t2", 1}}));
    // Taken against the working directory, not the file's.
    EXPECT_EQ(m->dlcPath(), dir_.path().parent_path().string() + "/dlc-dir/");
    EXPECT_EQ(m->fileSystemCount(), 2u);
    EXPECT_EQ(m->resolvePackagePath("p", ""), dir_.path().parent_path().string() + "/dlc-dir/p");
    EXPECT_EQ(m->resolvePackagePath("p", "sub/"), base() + "sub/p");
}

TEST_F(FileSystemsManagerTest, NestedGroupIsOneFileSystemAndTheDefault)
{
    FileSystemsManagerPtr m = manager();
    EXPECT_TRUE(load(m, R"(<root><Paths>
      <Path>plain</Path>
      <Paths><links>txt</links><Path>inner1</Path><Path>inner2</Path></Paths>
    </Paths></root>)"));
    ASSERT_EQ(m->fileSystemCount(), 2u);
    EXPECT_EQ(m->mountedPaths(), (std::vector<std::string>{under("plain"), under("inner1"), under("inner2")}));
    // Only read-only directories and one group: the group is the default.
    EXPECT_EQ(m->defaultFileSystemId(), 2);
    EXPECT_EQ(m->links().at("txt"), 2);
    EXPECT_FALSE(m->fileSystemAt(1)->isReadOnly());

    dir_.write("inner2/file.txt", "from the group");
    EXPECT_EQ(text(m->fileSystemAt(1)->readFile("file.txt")), "from the group");
}

TEST_F(FileSystemsManagerTest, RemovalMovesTheLastIntoTheGapAndReusesTheId)
{
    FileSystemsManagerPtr m = manager();
    const int32_t a = m->addFilesystem(under("a"));
    const int32_t b = m->addFilesystem(under("b"));
    const int32_t c = m->addFilesystem(under("c"));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(m->defaultFileSystemId(), 1); // the first writable one

    m->removeFilesystem(b);
    EXPECT_EQ(m->fileSystemCount(), 2u);
    EXPECT_EQ(m->idAt(1), c);
    EXPECT_EQ(m->mountedPaths(), (std::vector<std::string>{under("a"), under("c")}));
    EXPECT_EQ(m->fileSystemById(b), nullptr);
    EXPECT_EQ(m->addFilesystem(under("d")), b);

    m->removeFilesystem(a);
    EXPECT_EQ(m->defaultFileSystemId(), -1);
    m->removeFilesystem(99); // unknown ids change nothing
    EXPECT_EQ(m->fileSystemCount(), 2u);
}

TEST_F(FileSystemsManagerTest, TheTableHoldsThirtyTwo)
{
    FileSystemsManagerPtr m = manager();
    for (int i = 1; i <= 32; ++i)
        EXPECT_EQ(m->addFilesystem(under("fs" + std::to_string(i))), i);
    ScopedCapture capture;
    EXPECT_EQ(m->addFilesystem(under("fs33")), -1);
    EXPECT_EQ(capture.matching("file systems are mounted already").size(), 1u);
    EXPECT_EQ(m->fileSystemCount(), 32u);
}

TEST_F(FileSystemsManagerTest, PacksGoThroughTheInstalledFactory)
{
    FileSystemsManagerPtr m = manager();
    ScopedPackFactory none(nullptr);
    {
        ScopedCapture capture;
        EXPECT_FALSE(load(m, "<root><Paths><Path>packs<type>PFS</type></Path></Paths></root>"));
        EXPECT_EQ(capture.matching("packs are not supported").size(), 1u);
    }

    static pfs::PackFileSystemOptions seen;
    static int32_t answer = 0;
    ScopedPackFactory recording(
        [](const std::string& path, int32_t& status, const pfs::PackFileSystemOptions& options) -> IFileSystemPtr {
            seen = options;
            status = answer;
            return answer == 0 ? IFileSystemPtr(WinFileSystem::create(path, true)) : nullptr;
        });
    EXPECT_TRUE(load(m, "<root><Paths><Path>mounted<type>PFS</type><create>false</create></Path></Paths></root>"));
    EXPECT_EQ(seen.packagesPath, ".//");
    EXPECT_EQ(seen.reservedValue, 0x20000000u);
    EXPECT_EQ(m->mountedPaths(), std::vector<std::string>{under("mounted")});
    EXPECT_FALSE(std::filesystem::exists(under("mounted")));

    // Another version of index: skipped without failing the load.
    answer = 1;
    EXPECT_TRUE(load(m, "<root><Paths><Path>old<type>PFS</type><packages>vols/</packages></Path></Paths></root>"));
    EXPECT_EQ(seen.packagesPath, "vols/");
    EXPECT_TRUE(m->mountedPaths().empty());
    EXPECT_TRUE(std::filesystem::is_directory(under("old"))); // "create" holds for packs too
    answer = 2;
    EXPECT_FALSE(load(m, "<root><Paths><Path>bad<type>PFS</type></Path></Paths></root>"));
    EXPECT_EQ(m->addPackFilesystem(under("bad")), -1);
}

TEST_F(FileSystemsManagerTest, QuestionsToEveryFileSystem)
{
    dir_.write("one/shared.txt", "one");
    dir_.write("two/shared.txt", "two");
    dir_.write("two/only.txt", "only");
    FileSystemsManagerPtr m = manager();
    m->addFilesystem(under("one"));
    m->addFilesystem(under("two"));

    std::vector<BinaryPtr> copies;
    m->readFileFromAll("shared.txt", copies);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(text(copies[0]), "one");
    EXPECT_EQ(text(copies[1]), "two");

    std::string path = "only.txt";
    EXPECT_EQ(m->resolveToAbsolutePath(path), FileType::File);
    EXPECT_EQ(path, under("two") + "/only.txt");
    path = "missing.txt";
    EXPECT_EQ(m->resolveToAbsolutePath(path), FileType::NotFound);
    EXPECT_EQ(path, "missing.txt");
}

} // namespace
