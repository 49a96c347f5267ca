#include "resmgr/multi_file_system.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cstdmf/tests/temp_dir.h"
#include "resmgr/file_handle_streamer.h"
#include "resmgr/win_file_system.h"
#include "test_support.h"

namespace {

using namespace ResMgrTest;
using OVTest::TempDir;

// A member that, like a pack, holds files but can name no place on disk.
class PackLike : public WinFileSystem {
public:
    explicit PackLike(std::string base) : WinFileSystem(base, false), files_(WinFileSystem::create(base, true))
    {
        setReadOnly(true);
    }
    FileType getFileType(std::string_view path, FileInfo* info) override { return files_->getFileType(path, info); }
    std::string resolveToAbsolutePath(std::string_view) override { return {}; }

private:
    WinFileSystemPtr files_;
};

class MultiFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager_ = FileSystemsManagerPtr(new FileSystemsManager(WinFileSystem::create("", false)));
        multi_ = manager_->createMultiFileSystem();
    }

    std::string under(const std::string& name) const { return dir_.path().string() + "/" + name; }
    // Mounts paths.xml entries (read-only directories) first.
    void mountEntries(const std::string& entries)
    {
        ASSERT_TRUE(
            manager_->loadConfig(parse("<root><Paths>" + entries + "</Paths></root>"), dir_.path().string() + "/"));
    }

    TempDir dir_;
    FileSystemsManagerPtr manager_;
    MultiFileSystemPtr multi_;
};

TEST_F(MultiFileSystemTest, ReadsComeFromTheFirstMemberThatHasThePath)
{
    dir_.write("a/both.txt", "from a");
    dir_.write("a/d/x", "1");
    dir_.write("b/both.txt", "from b");
    dir_.write("b/d/y", "22");
    dir_.write("b/d/x", "3");
    dir_.write("b/only/z", "4");
    manager_->addFilesystem(under("a"));
    manager_->addFilesystem(under("b"));

    EXPECT_EQ(text(multi_->readFile("both.txt")), "from a");
    EXPECT_EQ(text(multi_->readFile("d/y")), "22");
    EXPECT_FALSE(multi_->readFile("nothing"));
    EXPECT_EQ(streamCrc32(multi_->streamFile("d/y")), streamCrc32(manager_->fileSystemAt(1)->streamFile("d/y")));
    EXPECT_EQ(multi_->readDirectory("d"), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(multi_->readDirectory(""), (std::vector<std::string>{"both.txt", "d", "only"}));
    EXPECT_TRUE(multi_->readDirectory("nowhere").empty());

    FileInfo info;
    EXPECT_EQ(multi_->getFileType("only", &info), FileType::Directory);
    EXPECT_GT(info.modified, 0u);
    EXPECT_EQ(multi_->getFileType("d/y", &info), FileType::File);
    EXPECT_EQ(info.size, 2u);
    EXPECT_EQ(multi_->getFileType("nothing"), FileType::NotFound);
    // Each member counts the entry index in its own listing.
    EXPECT_EQ(text(multi_->readDirectoryEntry("d", 0)), "1");
    EXPECT_EQ(text(multi_->readDirectoryEntry("d", 1)), "22"); // "a" has no second entry
    EXPECT_EQ(multi_->mountedPaths(), (std::vector<std::string>{under("a"), under("b")}));
    EXPECT_FALSE(multi_->isReadOnly());
}

TEST_F(MultiFileSystemTest, WritesFollowLinksThenExistingFilesThenTheFirstTaker)
{
    dir_.write("ro/kept.txt", "original");
    mountEntries("<Path>ro</Path><Path>linked<links>dds</links></Path>");
    auto* linked = static_cast<WinFileSystem*>(manager_->fileSystemAt(1));
    linked->setReadOnly(false);
    manager_->addFilesystem(under("rw"));
    std::filesystem::create_directories(under("rw"));

    // The linked member takes the file, its missing directories made first.
    EXPECT_TRUE(multi_->writeFile("tex/new.dds", block("pixels"), true));
    EXPECT_EQ(dir_.read("linked/tex/new.dds"), "pixels");

    // A linked member that refuses is logged and the route goes on.
    linked->setReadOnly(true);
    ScopedCapture capture;
    EXPECT_TRUE(multi_->writeFile("other.dds", block("x"), true));
    EXPECT_TRUE(loggedOnce(capture, "Can't write a 'other.dds' file into the linked '" + under("linked") + "' fs\n",
                           Logging::Level::Error));
    EXPECT_EQ(dir_.read("rw/other.dds"), "x");

    // An existing file of a read-only member cannot be replaced or shadowed.
    EXPECT_FALSE(multi_->writeFile("kept.txt", block("changed"), true));
    EXPECT_EQ(dir_.read("ro/kept.txt"), "original");
    EXPECT_FALSE(std::filesystem::exists(under("rw/kept.txt")));

    // A new file goes to the first member that takes it; so do directories.
    EXPECT_TRUE(multi_->writeFile("fresh.txt", block("new"), true));
    EXPECT_EQ(dir_.read("rw/fresh.txt"), "new");
    EXPECT_TRUE(multi_->makeDirectory("made"));
    EXPECT_TRUE(std::filesystem::is_directory(under("rw/made")));
}

TEST_F(MultiFileSystemTest, RealmBoundMembersTakeNoNewFiles)
{
    mountEntries("<Path>eu<realm>default</realm></Path>");
    EXPECT_FALSE(multi_->writeFile("new.txt", block("x"), true));
    EXPECT_FALSE(multi_->makeDirectory("dir")); // no default member
}

TEST_F(MultiFileSystemTest, AbsolutePathsAreWrittenNatively)
{
    EXPECT_TRUE(multi_->writeFile(under("native.txt"), block("direct"), true));
    EXPECT_EQ(dir_.read("native.txt"), "direct");
}

TEST_F(MultiFileSystemTest, ChangesNeverClimbOutOfTheTree)
{
    manager_->addFilesystem(under("rw"));
    std::filesystem::create_directories(under("rw/sub"));
    ScopedCapture capture;
    EXPECT_FALSE(multi_->writeFile("sub/../../escaped.txt", block("x"), true));
    EXPECT_FALSE(multi_->writeFile("..\\escaped.txt", block("x"), true));
    EXPECT_EQ(multi_->posixFileOpen("../escaped.txt", "wb"), nullptr);
    EXPECT_EQ(multi_->posixFileOpen("../escaped.txt", "r+"), nullptr);
    EXPECT_FALSE(multi_->makeDirectory("../escaped"));
    EXPECT_FALSE(multi_->eraseFileOrDirectory("../rw"));
    EXPECT_FALSE(multi_->copyFile("sub", "../copy"));
    EXPECT_FALSE(multi_->moveFileOrDirectory("sub", "../moved"));
    EXPECT_FALSE(std::filesystem::exists(under("escaped.txt")));
    EXPECT_FALSE(std::filesystem::exists(under("escaped")));
    EXPECT_TRUE(std::filesystem::exists(under("rw")));
    EXPECT_EQ(capture.matching("the path leaves the resource tree").size(), 8u);

    // Going down and up again inside the tree is fine.
    EXPECT_TRUE(multi_->writeFile("sub/../inside.txt", block("x"), true));
    EXPECT_EQ(dir_.read("rw/inside.txt"), "x");
}

TEST_F(MultiFileSystemTest, OpeningForReadingIgnoresLinks)
{
    dir_.write("a/f.xml", "a");
    dir_.write("b/f.xml", "b");
    mountEntries("<Path>a</Path><Path>b<links>xml</links></Path>");
    std::FILE* file = multi_->posixFileOpen("f.xml", "rb");
    ASSERT_NE(file, nullptr);
    char c = 0;
    EXPECT_EQ(std::fread(&c, 1, 1, file), 1u);
    EXPECT_EQ(c, 'a');
    std::fclose(file);

    // The linked member is read-only: the open for writing is logged and
    // goes on to the members, which refuse too.
    ScopedCapture capture;
    EXPECT_EQ(multi_->posixFileOpen("f.xml", "wb"), nullptr);
    EXPECT_TRUE(loggedOnce(
        capture,
        "Can't open a 'f.xml' file for writing in the linked fs with the following paths:\n" + under("b") + "\n",
        Logging::Level::Error));
}

TEST_F(MultiFileSystemTest, ResolvingPrefersFilesThenTheDefault)
{
    dir_.write("pack/p.txt", "p");
    dir_.write("rw/p.txt", "r");
    ScopedPackFactory packs(
        [](const std::string& path, int32_t& status, const pfs::PackFileSystemOptions&) -> IFileSystemPtr {
            status = 0;
            return IFileSystemPtr(new PackLike(path));
        });
    mountEntries("<Path>pack<type>PFS</type></Path>");
    manager_->addFilesystem(under("rw"));

    EXPECT_EQ(multi_->resolveToAbsolutePath("p.txt"), ""); // the pack holds it first
    EXPECT_EQ(multi_->resolveToAbsolutePath("new/file.txt"), under("rw") + "/new/file.txt");
    manager_->setDefaultFileSystemId(-1);
    EXPECT_EQ(multi_->resolveToAbsolutePath("new/file.txt"), "");
}

TEST(MultiFileSystemMessageTest, AmbiguousOperationsAreReportedOnce)
{
    EXPECT_EXIT(
        {
            ScopedCapture capture;
            FileSystemsManagerPtr manager(new FileSystemsManager(WinFileSystem::create("", false)));
            MultiFileSystemPtr multi = manager->createMultiFileSystem();
            multi->copyFile("a", "b");
            multi->moveFileOrDirectory("a", "b");
            multi->eraseFileOrDirectory("a");
            const size_t count =
                capture.matching("Copying/moving/erasing operation is ambiguous and may work in unintended way.\n")
                    .size();
            std::exit(count == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
