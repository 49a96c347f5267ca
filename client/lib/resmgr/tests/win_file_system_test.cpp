#include "resmgr/win_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "cstdmf/error_message.h"
#include "cstdmf/tests/temp_dir.h"
#include "resmgr/file_handle_streamer.h"
#include "resmgr/memory_streamer.h"
#include "test_support.h"

namespace {

using namespace ResMgrTest;
using OVTest::TempDir;

class WinFileSystemTest : public ::testing::Test {
protected:
    WinFileSystemPtr fileSystem(bool readOnly = false) { return WinFileSystem::create(dir_.path().string(), readOnly); }
    std::string absolute(const std::string& name) const { return dir_.file(name); }

    TempDir dir_;
};

TEST(WinFileSystemPathTest, BasePathAndResolution)
{
    EXPECT_EQ(WinFileSystem::create("/game", false)->basePath(), "/game/");
    EXPECT_EQ(WinFileSystem::create("/game/", false)->basePath(), "/game/");
    EXPECT_EQ(WinFileSystem::create("C:\\game\\", false)->basePath(), "C:\\game\\");
    EXPECT_EQ(WinFileSystem::create("", false)->basePath(), "");

    WinFileSystemPtr game = WinFileSystem::create("/game", false);
    EXPECT_EQ(game->resolveToAbsolutePath("res/a.xml"), "/game/res/a.xml");
    EXPECT_EQ(game->resolveToAbsolutePath(""), "/game/");
    EXPECT_EQ(game->resolveToAbsolutePath("D:/x"), "D:/x");
    EXPECT_EQ(game->resolveToAbsolutePath("/x"), "/x");
    EXPECT_EQ(game->resolveToAbsolutePath("\\x"), "\\x");

    game->mountPath = "/mounted/";
    EXPECT_EQ(game->mountedPaths(), std::vector<std::string>{"/mounted/"});
    EXPECT_FALSE(game->reservedOperationA());
    EXPECT_FALSE(game->reservedOperationB());
}

TEST_F(WinFileSystemTest, BothSeparatorsReadTheSameFile)
{
    dir_.write("res/a.xml", "<a/>");
    WinFileSystemPtr fs = fileSystem();
    EXPECT_EQ(text(fs->readFile("res/a.xml")), "<a/>");
    EXPECT_EQ(text(fs->readFile("res\\a.xml")), "<a/>");
    EXPECT_EQ(text(fs->readFile(absolute("res/a.xml"))), "<a/>");
    EXPECT_FALSE(fs->readFile("res/missing.xml"));
    EXPECT_FALSE(fs->readFile("res"));
}

TEST_F(WinFileSystemTest, FileTypesAndInformation)
{
    dir_.write("sub/b.txt", "12345");
    WinFileSystemPtr fs = fileSystem();
    FileInfo info;
    EXPECT_EQ(fs->getFileType("sub/x/../b.txt", &info), FileType::File);
    EXPECT_EQ(info.size, 5u);
    EXPECT_GT(info.modified, 1600000000u);
    EXPECT_GT(info.accessed, 1600000000u);
    EXPECT_GT(info.created, 1600000000u);
    EXPECT_EQ(fs->getFileType("sub\\.\\b.txt"), FileType::File);
    EXPECT_EQ(fs->getFileType("sub"), FileType::Directory);
    EXPECT_EQ(fs->getFileType("nothing"), FileType::NotFound);
    EXPECT_EQ(fs->getFileType(""), FileType::NotFound);

    FileInfoEx ex;
    ex.flags = FileInfoEx::kWantCrc32;
    EXPECT_EQ(fs->getFileTypeEx("sub/b.txt", &ex), FileType::File);
    EXPECT_EQ(ex.crc32, 0xCBF53A1Cu); // CRC-32 of "12345"
    EXPECT_EQ(ex.size, 5u);
    FileInfoEx noCrc;
    EXPECT_EQ(fs->getFileTypeEx("sub/b.txt", &noCrc), FileType::File);
    EXPECT_EQ(noCrc.crc32, 0u);
}

TEST_F(WinFileSystemTest, RelativePathsOnTheNativeFileSystem)
{
    dir_.write("rel.txt", "r");
    WinFileSystemPtr native = WinFileSystem::create("", false);
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    // The type query needs an absolute path; reading opens from the working
    // directory.
    EXPECT_EQ(native->getFileType("rel.txt"), FileType::NotFound);
    EXPECT_EQ(text(native->readFile("rel.txt")), "r");
    std::filesystem::current_path(cwd);
    EXPECT_EQ(native->getFileType(absolute("rel.txt")), FileType::File);
}

TEST_F(WinFileSystemTest, OverlongPathsFindNothing)
{
    // 1,023 units still fit with the terminator; 1,024 do not.
    // Components stay under the system's 255-byte limit.
    std::string relative;
    auto left = [&] { return 1023 - (dir_.path().string().size() + 1 + relative.size()); };
    while (left() > 250)
        relative += std::string(200, 'd') + "/";
    relative += std::string(left(), 'n');
    dir_.write(relative, "x");
    const std::string fits = absolute(relative);
    ASSERT_EQ(fits.size(), 1023u);
    EXPECT_EQ(queryNativeFileType(fits, nullptr), FileType::File);
    ScopedCapture capture;
    EXPECT_EQ(queryNativeFileType(fits + "n", nullptr), FileType::NotFound);
    EXPECT_EQ(capture.matching("Failed to convert string").size(), 1u);
}

TEST_F(WinFileSystemTest, ReadFileFailures)
{
    dir_.write("empty", "");
    WinFileSystemPtr fs = fileSystem();
    {
        ScopedCapture capture;
        EXPECT_FALSE(fs->readFile("empty"));
        EXPECT_TRUE(loggedOnce(capture, "WinFileSystem: No data in empty", Logging::Level::Error));
    }
    ScopedCapture capture;
    WinFileSystemPtr native = WinFileSystem::create("", false);
    EXPECT_FALSE(native->posixFileOpen("../x", "rb"));
    EXPECT_TRUE(loggedOnce(capture, "WinFileSystem: Path begins with '..': ../x", Logging::Level::Error));
}

TEST_F(WinFileSystemTest, DirectoryListing)
{
    dir_.write("list/b", "2");
    dir_.write("list/a", "1");
    dir_.write("list/c/inner", "3");
    WinFileSystemPtr fs = fileSystem();
    EXPECT_EQ(fs->readDirectory("list"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(fs->readDirectory("nothing").empty());
    EXPECT_EQ(text(fs->readDirectoryEntry("list", 1)), "2");
    EXPECT_FALSE(fs->readDirectoryEntry("list", 3));
    EXPECT_FALSE(fs->readDirectoryEntry("list", 2)); // a directory has no content
}

TEST_F(WinFileSystemTest, WritesMovesCopiesAndErases)
{
    WinFileSystemPtr fs = fileSystem();
    EXPECT_TRUE(fs->makeDirectory("made"));
    EXPECT_FALSE(fs->makeDirectory("made"));
    EXPECT_TRUE(fs->writeFile("made/f.bin", block("bytes"), true));
    EXPECT_TRUE(fs->writeFile("made/t.txt", block("a\nb"), false));
    EXPECT_EQ(dir_.read("made/t.txt"), "a\nb");
    EXPECT_TRUE(fs->writeFile("made/empty", block(""), true));
    EXPECT_EQ(fs->getFileType("made/empty"), FileType::File);

    const std::string big(300000, 'q');
    EXPECT_TRUE(fs->writeStream("made/streamed", IFileStreamerPtr(new MemoryStreamer(big.data(), big.size()))));
    EXPECT_EQ(dir_.read("made/streamed"), big);

    EXPECT_TRUE(fs->copyFile("made/f.bin", "made/copy.bin"));
    EXPECT_TRUE(fs->copyFile("made/t.txt", "made/copy.bin")); // replaces
    EXPECT_EQ(dir_.read("made/copy.bin"), "a\nb");
    EXPECT_TRUE(fs->moveFileOrDirectory("made/f.bin", "made/copy.bin"));
    EXPECT_EQ(dir_.read("made/copy.bin"), "bytes");
    EXPECT_FALSE(fs->moveFileOrDirectory("made/gone", "made/x"));

    EXPECT_TRUE(fs->eraseFileOrDirectory("made"));
    EXPECT_EQ(fs->getFileType("made"), FileType::NotFound);
    EXPECT_FALSE(fs->eraseFileOrDirectory("made"));
}

TEST_F(WinFileSystemTest, ErasingStopsAtTheFirstFailureAndNeverFollowsLinks)
{
    dir_.write("outside/keep", "k");
    dir_.write("tree/a", "1");
    dir_.write("tree/locked/b", "2");
    ASSERT_EQ(::symlink(absolute("outside").c_str(), absolute("tree/link").c_str()), 0);
    ASSERT_EQ(::chmod(absolute("tree/locked").c_str(), 0555), 0);
    WinFileSystemPtr fs = fileSystem();
    if (::geteuid() != 0) {
        EXPECT_FALSE(fs->eraseFileOrDirectory("tree"));
        EXPECT_EQ(fs->getFileType("tree/a"), FileType::NotFound); // what went first stays gone
        EXPECT_EQ(fs->getFileType("tree/locked/b"), FileType::File);
    }
    ::chmod(absolute("tree/locked").c_str(), 0755);
    EXPECT_TRUE(fs->eraseFileOrDirectory("tree"));
    EXPECT_EQ(dir_.read("outside/keep"), "k");
}

TEST_F(WinFileSystemTest, ReadOnlyRefusesEveryChange)
{
    dir_.write("f", "data");
    WinFileSystemPtr fs = fileSystem(true);
    EXPECT_TRUE(fs->isReadOnly());
    std::FILE* reading = fs->posixFileOpen("f", "rb");
    ASSERT_NE(reading, nullptr);
    std::fclose(reading);
    ScopedCapture capture;
    for (const char* mode : {"wb", "wt", "r+", "rb+", "a"})
        EXPECT_EQ(fs->posixFileOpen("f", mode), nullptr) << mode;
    EXPECT_FALSE(fs->makeDirectory("d"));
    EXPECT_FALSE(fs->writeFile("f", block("x"), true));
    EXPECT_FALSE(fs->writeStream("f", IFileStreamerPtr(new MemoryStreamer("x", 1))));
    EXPECT_FALSE(fs->moveFileOrDirectory("f", "g"));
    EXPECT_FALSE(fs->copyFile("f", "g"));
    EXPECT_FALSE(fs->eraseFileOrDirectory("f"));
    EXPECT_TRUE(capture.records().empty());
    EXPECT_EQ(dir_.read("f"), "data");
    EXPECT_EQ(fs->getFileType("g"), FileType::NotFound);
}

// A file system mounted over a directory reaches nothing beside it, by ".."
// or by an absolute path; going down and up again inside it is fine.
TEST_F(WinFileSystemTest, NothingOutsideTheMountedDirectoryIsReached)
{
    dir_.write("tree/sub/in.txt", "in");
    dir_.write("outside/f.txt", "out");
    WinFileSystemPtr fs = WinFileSystem::create(absolute("tree"), false);
    const std::string up = "../outside/f.txt";
    const std::string elsewhere = absolute("outside/f.txt");
    for (const std::string& path : {up, elsewhere, std::string("sub/../../outside/f.txt")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(fs->getFileType(path), FileType::NotFound);
        EXPECT_FALSE(fs->readFile(path));
        EXPECT_FALSE(fs->streamFile(path));
        EXPECT_EQ(fs->posixFileOpen(path, "rb"), nullptr);
        EXPECT_FALSE(fs->writeFile(path, block("changed"), true));
        EXPECT_FALSE(fs->eraseFileOrDirectory(path));
        EXPECT_FALSE(fs->setFileReadOnly(path, true));
    }
    EXPECT_TRUE(fs->readDirectory("../outside").empty());
    EXPECT_FALSE(fs->makeDirectory("../made"));
    EXPECT_FALSE(fs->moveFileOrDirectory("sub/in.txt", "../moved.txt"));
    EXPECT_FALSE(fs->copyFile("sub/in.txt", "../copied.txt"));
    EXPECT_FALSE(fs->copyFile(up, "stolen.txt"));
    EXPECT_EQ(fs->resolveToAbsolutePath(up), "");
    EXPECT_EQ(dir_.read("outside/f.txt"), "out");
    EXPECT_FALSE(std::filesystem::exists(absolute("made")));
    EXPECT_FALSE(std::filesystem::exists(absolute("moved.txt")));
    EXPECT_FALSE(std::filesystem::exists(absolute("copied.txt")));
    EXPECT_FALSE(std::filesystem::exists(absolute("tree/stolen.txt")));

    EXPECT_EQ(text(fs->readFile("sub/../sub/in.txt")), "in");
    EXPECT_EQ(fs->getFileType(absolute("tree/sub/in.txt")), FileType::File);
    EXPECT_EQ(fs->getFileType(""), FileType::NotFound);
    EXPECT_EQ(fs->getFileType("."), FileType::Directory);
    // A sibling whose name starts with the tree's is not inside it.
    dir_.write("tree2/f.txt", "x");
    EXPECT_EQ(fs->getFileType(absolute("tree2/f.txt")), FileType::NotFound);
}

TEST_F(WinFileSystemTest, ReadOnlyAttribute)
{
    dir_.write("f", "data");
    WinFileSystemPtr fs = fileSystem();
    EXPECT_TRUE(fs->setFileReadOnly(absolute("f"), true));
    struct stat attributes;
    ASSERT_EQ(::stat(absolute("f").c_str(), &attributes), 0);
    EXPECT_EQ(attributes.st_mode & 0222, 0u);
    EXPECT_TRUE(fs->setFileReadOnly(absolute("f"), false));
    ASSERT_EQ(::stat(absolute("f").c_str(), &attributes), 0);
    EXPECT_NE(attributes.st_mode & S_IWUSR, 0u);
    EXPECT_FALSE(fs->setFileReadOnly(absolute("missing"), true));
}

TEST_F(WinFileSystemTest, StreamFileReadsAndRewinds)
{
    dir_.write("s", "123456789");
    WinFileSystemPtr fs = fileSystem();
    IFileStreamerPtr streamer = fs->streamFile("s");
    ASSERT_TRUE(streamer);
    EXPECT_EQ(streamer->size(), 9u);
    EXPECT_FALSE(streamer->hasMemoryBlock());
    EXPECT_EQ(streamer->memoryBlock(), std::make_pair(static_cast<const void*>(nullptr), uint64_t{0}));
    char out[16];
    EXPECT_EQ(streamer->read(4, out), 4u);
    EXPECT_TRUE(streamer->skip(2));
    EXPECT_EQ(streamer->bytesRemaining(), 3u);
    EXPECT_EQ(streamer->read(16, out), 3u);
    EXPECT_EQ(std::string(out, 3), "789");
    EXPECT_EQ(streamer->bytesRemaining(), 0u);
    EXPECT_EQ(streamer->read(16, out), 0u);
    EXPECT_TRUE(streamer->setOffset(0));
    EXPECT_EQ(streamCrc32(streamer), 0xCBF43926u);
    EXPECT_FALSE(fs->streamFile("missing"));
}

TEST_F(WinFileSystemTest, RemapHook)
{
    dir_.write("real.txt", "real");
    dir_.write("other/abs.txt", "absolute");
    WinFileSystemPtr fs = fileSystem();
    const std::string absolutePath = absolute("other/abs.txt");
    std::vector<std::pair<std::string, int32_t>> calls;
    fs->setPathRemapHook([&](std::string_view path, int32_t kind) -> std::string {
        calls.emplace_back(std::string(path), kind);
        if (path == "hidden.txt")
            return {};
        if (path == "alias.txt")
            return "real.txt";
        if (path == "elsewhere.txt")
            return absolutePath;
        return std::string(path);
    });
    EXPECT_EQ(fs->getFileType("hidden.txt"), FileType::NotFound);
    EXPECT_FALSE(fs->readFile("hidden.txt"));
    EXPECT_EQ(text(fs->readFile("alias.txt")), "real");
    EXPECT_EQ(text(fs->readFile("elsewhere.txt")), "absolute");
    EXPECT_EQ(fs->getFileType("elsewhere.txt"), FileType::File);
    EXPECT_FALSE(fs->streamFile("hidden.txt"));
    EXPECT_EQ(calls.front(), std::make_pair(std::string("hidden.txt"), int32_t{WinFileSystem::kTypeQuery}));
    EXPECT_EQ(calls[1], std::make_pair(std::string("hidden.txt"), int32_t{WinFileSystem::kRead}));
}

TEST_F(WinFileSystemTest, XmlFromAFileOutsideTheTree)
{
    dir_.write("prefs.xml", "<prefs><v>3</v></prefs>");
    XMLSectionPtr read = XMLSection::createFromFile(absolute("prefs.xml"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->sectionName(), "root");
    EXPECT_EQ(read->readInt("v", 0), 3);
    XMLSectionPtr missing = XMLSection::createFromFile(absolute("nope.xml"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->sectionName(), "root");
    EXPECT_EQ(missing->countChildren(), 0);
}

TEST(OvFileSizeTest, SizeLeavesThePositionAlone)
{
    TempDir dir;
    dir.write("f", "0123456789");
    std::FILE* file = std::fopen(dir.file("f").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 3, SEEK_SET);
    EXPECT_EQ(ov_fileSize(file), 10);
    EXPECT_EQ(std::ftell(file), 3);
    std::fclose(file);
}

TEST(WinFileSystemDeathTest, FailedWriteIsFatal)
{
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    auto write = [] {
        ErrorMessageHelper::criticalCallback = [](const ErrorMessageHelper&, const char* text) {
            std::fputs(text, stderr);
            std::_Exit(7);
        };
        WinFileSystemPtr native = WinFileSystem::create("", false);
        native->writeFile("/dev/full", BinaryPtr(new BinaryBlock(nullptr, 1 << 20)), true);
    };
    EXPECT_EXIT(write(), ::testing::ExitedWithCode(7), "WinFileSystem: Error writing to /dev/full. Disk full\\?");

    auto writeSmall = [] {
        ErrorMessageHelper::criticalCallback = [](const ErrorMessageHelper&, const char* text) {
            std::fputs(text, stderr);
            std::_Exit(7);
        };
        // Few enough bytes to sit in the buffer until the file is closed.
        WinFileSystem::create("", false)->writeFile("/dev/full", block("x"), true);
    };
    EXPECT_EXIT(writeSmall(), ::testing::ExitedWithCode(7), "Disk full\\?");
}

} // namespace
