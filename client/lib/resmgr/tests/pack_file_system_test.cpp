#include "resmgr/pack_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "pack_builder.h"
#include "pack_test_helpers.h"
#include "resmgr/ov_resource.h"
#include "resmgr/pack_file_raw_accessor.h"
#include "test_support.h"

namespace {

using namespace PackTest;
using OVTest::TempDir;
using ResMgrTest::loggedOnce;
using ResMgrTest::ScopedCapture;

// Every coding through the pack file system, whole and streamed, with the
// task queues up and down.
class PackFileSystemCodingTest : public ::testing::TestWithParam<std::tuple<Coding, bool>> {
protected:
    ScopedTaskManager tasks_{std::get<1>(GetParam())};
    ScopedOodleCodec codec_;
    TempDir dir_;
};

TEST_P(PackFileSystemCodingTest, ReadsAndStreamsGiveTheContent)
{
    const Coding coding = std::get<0>(GetParam());
    const std::string content = randomContent(300000);
    PackBuilder pack(dir_);
    pack.add("other/first.bin", randomContent(1000, 2), Coding::Zlib6);
    pack.add("data/entry.bin", content, coding);
    SmartPointer<pfs::PackFileSystem> fs = pack.open();

    EXPECT_TRUE(text(fs->readFile("data/entry.bin")) == content);
    for (const uint64_t piece : {7u, 1000u}) {
        SCOPED_TRACE(piece);
        IFileStreamerPtr streamer = fs->streamFile("data/entry.bin");
        ASSERT_TRUE(streamer);
        EXPECT_EQ(streamer->size(), 300000u);
        EXPECT_TRUE(readPieces(*streamer, piece) == content);
        EXPECT_EQ(streamer->bytesRemaining(), 0u);
        // Backward and forward, across block and part boundaries, to the end.
        for (const uint64_t offset : {150000u, 1000u, 65530u, 196600u, 299990u, 0u, 262143u}) {
            SCOPED_TRACE(offset);
            EXPECT_TRUE(readAt(*streamer, offset, piece) == content.substr(offset, piece));
        }
        ASSERT_TRUE(streamer->setOffset(100000));
        EXPECT_TRUE(streamer->skip(-50000));
        EXPECT_TRUE(readPieces(*streamer, piece, 70000) == content.substr(50000, 70000));
        EXPECT_EQ(streamer->bytesRemaining(), 300000u - 120000u);
    }
}

INSTANTIATE_TEST_SUITE_P(, PackFileSystemCodingTest,
                         ::testing::Combine(::testing::ValuesIn(kAllCodings), ::testing::Bool()), [](const auto& info) {
                             return std::string(name(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) ? "_Workers" : "_Inline");
                         });

class PackFileSystemTest : public ::testing::Test {
protected:
    SmartPointer<pfs::PackFileSystem> build()
    {
        pack_.add("res/scripts/a.txt", "alpha", Coding::Store);
        pack_.add("res/scripts/b.txt", randomContent(5000), Coding::Zlib6);
        pack_.add("res/top.xml", "<root/>", Coding::Zlib0);
        return pack_.open();
    }

    TempDir dir_;
    PackBuilder pack_{dir_};
};

TEST_F(PackFileSystemTest, FileTypesSizesAndStoredChecksums)
{
    SmartPointer<pfs::PackFileSystem> fs = build();
    FileInfo info;
    info.modified = 77;
    EXPECT_EQ(fs->getFileType("res/scripts/b.txt", &info), FileType::File);
    EXPECT_EQ(info.size, 5000u);
    EXPECT_EQ(info.modified, 0u);

    FileInfoEx ex; // no checksum asked for: it is the stored one anyway
    EXPECT_EQ(fs->getFileTypeEx("res/scripts/a.txt", &ex), FileType::File);
    EXPECT_EQ(ex.crc32, 0xD0E0396Au); // CRC-32 of "alpha"
    EXPECT_EQ(ex.size, 5u);

    FileInfo untouched;
    untouched.size = 9;
    EXPECT_EQ(fs->getFileType("res/scripts", &untouched), FileType::Directory);
    EXPECT_EQ(untouched.size, 9u);
    EXPECT_EQ(fs->getFileType("res/missing.txt", &untouched), FileType::NotFound);
    std::vector<std::string> names = fs->readDirectory("res/scripts");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_TRUE(fs->readDirectory("res/scripts/a.txt").empty());
    EXPECT_EQ(text(fs->readFile("res\\top.xml")), "<root/>");
}

TEST_F(PackFileSystemTest, NothingIsEverWritten)
{
    SmartPointer<pfs::PackFileSystem> fs = build();
    BinaryPtr block(new BinaryBlock("x", 1));
    EXPECT_FALSE(fs->writeFile("res/new.txt", block, true));
    EXPECT_EQ(block->refCount(), 1);
    EXPECT_FALSE(fs->makeDirectory("res/new"));
    EXPECT_FALSE(fs->moveFileOrDirectory("res/top.xml", "res/moved.xml"));
    EXPECT_FALSE(fs->copyFile("res/top.xml", "res/copy.xml"));
    EXPECT_FALSE(fs->setFileReadOnly("res/top.xml", true));
    EXPECT_TRUE(fs->isReadOnly());
    EXPECT_EQ(fs->resolveToAbsolutePath("res/top.xml"), "");
    fs->mountPath = "/game/packs";
    EXPECT_EQ(fs->mountedPaths(), std::vector<std::string>{"/game/packs"});
}

TEST_F(PackFileSystemTest, PosixOpenGivesAReadableCopyWhateverTheMode)
{
    SmartPointer<pfs::PackFileSystem> fs = build();
    ScopedCapture capture;
    std::FILE* file = fs->posixFileOpen("res/scripts/a.txt", "w");
    ASSERT_NE(file, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, file), 5u);
    EXPECT_EQ(std::string(buffer), "alpha");
    std::fclose(file);
    EXPECT_TRUE(
        loggedOnce(capture, "[PackFileSystem::posixFileOpen] use streamFile res/scripts/a.txt", Logging::Level::Info));

    EXPECT_EQ(fs->posixFileOpen("res/missing.txt", "rb"), nullptr);
    EXPECT_TRUE(capture.matching("posixFileOpen").size() == 1);
}

TEST_F(PackFileSystemTest, ErasingForgetsTheFileInThisIndexOnly)
{
    SmartPointer<pfs::PackFileSystem> fs = build();
    EXPECT_FALSE(fs->eraseFileOrDirectory("res/scripts"));
    EXPECT_TRUE(fs->eraseFileOrDirectory("res/scripts/a.txt"));
    EXPECT_FALSE(fs->readFile("res/scripts/a.txt"));
    EXPECT_FALSE(fs->streamFile("res/scripts/a.txt"));
    EXPECT_FALSE(fs->eraseFileOrDirectory("res/scripts/a.txt"));

    int32_t status = -1;
    IFileSystemPtr again = pfs::createPackFileSystem(pack_.indexPath(), status, PackBuilder::options());
    ASSERT_TRUE(again);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text(again->readFile("res/scripts/a.txt")), "alpha");
}

TEST_F(PackFileSystemTest, EntriesWithoutADecoderReadAsMissing)
{
    pfs::FileData data = fileData(Coding::Store, "abc", 3);
    data.compressionInfo = uint64_t(8) << 32;
    pack_.addStored("res/future.bin", "abc", data);
    SmartPointer<pfs::PackFileSystem> fs = build();
    EXPECT_EQ(fs->getFileType("res/future.bin"), FileType::File);
    EXPECT_FALSE(fs->readFile("res/future.bin"));
    EXPECT_FALSE(fs->streamFile("res/future.bin"));
}

// An entry its decoder refuses to open is neither read nor streamed: a
// stream would claim the index's size and deliver less.
TEST_F(PackFileSystemTest, EntriesTheirDecoderRefusesAreNotStreamed)
{
    const std::string content = randomContent(100000);
    const std::string stored = deflateRaw(content, 0);
    pack_.addStored("res/other_layout.bin", stored, fileData(Coding::Zlib0, content, stored.size()));
    SmartPointer<pfs::PackFileSystem> fs = build();
    ScopedCapture capture;
    EXPECT_FALSE(fs->readFile("res/other_layout.bin"));
    EXPECT_FALSE(fs->streamFile("res/other_layout.bin"));
    EXPECT_EQ(capture.matching("Level-0 pack entry not in the packer's layout").size(), 2u);
}

TEST_F(PackFileSystemTest, IndexesOfAnotherVersionAreSkipped)
{
    build();
    // Beside the good index, one of another version: skipped.
    std::string old = dir_.read("idx/main.idx");
    old[7] = 1;
    dir_.write("idx/old.idx", old);
    int32_t status = -1;
    IFileSystemPtr fs = pfs::createPackFileSystem(dir_.file("idx"), status, PackBuilder::options());
    ASSERT_TRUE(fs);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text(fs->readFile("res/scripts/a.txt")), "alpha");

    // Alone, it leaves nothing to mount.
    std::filesystem::remove(dir_.file("idx/main.idx"));
    EXPECT_FALSE(pfs::createPackFileSystem(dir_.file("idx"), status, PackBuilder::options()));
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(pfs::createPackFileSystem(dir_.file("nothing.idx"), status, PackBuilder::options()));
    EXPECT_EQ(status, 2);
}

TEST_F(PackFileSystemTest, VolumeGoneAfterMountingFailsItsReads)
{
    SmartPointer<pfs::PackFileSystem> fs = build();
    std::filesystem::remove(pack_.volumePath("main_0001.pkg"));
    ScopedCapture capture;
    EXPECT_FALSE(fs->readFile("res/top.xml"));
    EXPECT_EQ(capture.matching("Failed to open file " + pack_.volumePath("main_0001.pkg")).size(), 1u);
    EXPECT_EQ(capture
                  .matching("Failed to get pack accessor for packId " +
                            std::to_string(PackBuilder::volumeId("main_0001.pkg")) + " ( requested file: res/top.xml )")
                  .size(),
              1u);
}

TEST_F(PackFileSystemTest, PfsEntriesOfPathsXmlMountThePack)
{
    build();
    dir_.write("paths.xml",
               "<root><Paths><Path>idx<type>PFS</type><packages>../packs</packages></Path></Paths></root>");
    {
        OVTest::ScopedWorkingDirectory here(dir_.path());
        OVResource::init("", false);
    }
    EXPECT_EQ(OVResource::instance()->fileSystemsManager->mountedPaths(), std::vector<std::string>{dir_.file("idx")});
    DataSectionPtr top = OVResource::openSection("res/top.xml");
    EXPECT_TRUE(top);
    EXPECT_EQ(top ? top->sectionName() : "", "top.xml");
    EXPECT_EQ(text(OVResource::instance()->rootFileSystem->readFile("res/scripts/a.txt")), "alpha");
    OVResource::fini();
}

TEST(PackFileSystemDeathTest, VolumeMissingWhenMountingIsFatal)
{
    TempDir dir;
    PackBuilder pack(dir);
    pack.add("a.txt", "a", Coding::Store);
    pack.write();
    std::filesystem::remove(pack.volumePath("main_0001.pkg"));
    int32_t status = -1;
    EXPECT_EXIT(
        {
            exitOnCriticalMessage();
            pfs::createPackFileSystem(pack.indexPath(), status, PackBuilder::options());
        },
        ::testing::ExitedWithCode(7),
        "\\[PFS\\] can't init pack info manager: at .*/idx/ and relative packs path \\.\\./packs\\.");
}

TEST(PackFileAccessorsManagerTest, VolumesAreSharedAndClosedWhenIdle)
{
    TempDir dir;
    PackBuilder pack(dir);
    pack.add("a.txt", "aaa", Coding::Store, "one.pkg");
    pack.add("b.txt", "bbb", Coding::Store, "one.pkg");
    pack.add("c.txt", "ccc", Coding::Store, "two.pkg");
    WinSync::SimulatedClock clock(0);
    SmartPointer<pfs::PackFileSystem> fs = pack.open(clock);
    pfs::details::PackFileAccessorsManager& accessors = fs->accessors();

    ScopedCapture capture;
    EXPECT_FALSE(accessors.getAccessor("missing.txt"));
    EXPECT_TRUE(loggedOnce(capture, "Record for pack file: missing.txt not found", Logging::Level::Trace));
    EXPECT_EQ(accessors.openVolumeCount(), 0u);

    // Two entries of one volume read through one descriptor.
    pfs::details::PackAccessorPtr one = accessors.getPackAccessor(PackBuilder::volumeId("one.pkg"));
    IFileRawAccessorPtr a = accessors.getAccessor("a.txt");
    IFileRawAccessorPtr b = accessors.getAccessor("b.txt");
    EXPECT_EQ(accessors.getPackAccessor(PackBuilder::volumeId("one.pkg")), one);
    EXPECT_EQ(accessors.openVolumeCount(), 1u);
    EXPECT_FALSE(accessors.getPackAccessor(12345));

    const int descriptor = one->descriptor();
    a = nullptr;
    b = nullptr;
    one = nullptr;
    // Seen idle at 0 s, still open at 89 s, closed at 90 s.
    accessors.getPackAccessor(PackBuilder::volumeId("two.pkg"));
    clock.advanceMilliseconds(89'000);
    accessors.getPackAccessor(PackBuilder::volumeId("two.pkg"));
    EXPECT_EQ(accessors.openVolumeCount(), 2u);
    EXPECT_NE(::fcntl(descriptor, F_GETFD), -1);
    clock.advanceMilliseconds(1'000);
    IFileRawAccessorPtr c = accessors.getAccessor("c.txt");
    EXPECT_EQ(accessors.openVolumeCount(), 1u);
    EXPECT_EQ(::fcntl(descriptor, F_GETFD), -1);

    // A volume in use at every call stays open however long.
    clock.advanceMilliseconds(1'000'000);
    accessors.getPackAccessor(PackBuilder::volumeId("one.pkg"));
    EXPECT_EQ(accessors.openVolumeCount(), 2u);
    char byte;
    EXPECT_EQ(c->read(&byte, 1, 0), 1);
    EXPECT_EQ(byte, 'c');
}

TEST(PackFileAccessorsManagerTest, CrowdedCacheClosesAfterThirtySeconds)
{
    TempDir dir;
    PackBuilder pack(dir);
    for (int i = 0; i < 65; ++i)
        pack.add("f" + std::to_string(i), "x", Coding::Store, "v" + std::to_string(i) + ".pkg");
    WinSync::SimulatedClock clock(0);
    SmartPointer<pfs::PackFileSystem> fs = pack.open(clock);
    for (int i = 0; i <= 64; ++i)
        fs->accessors().getPackAccessor(PackBuilder::volumeId("v" + std::to_string(i) + ".pkg"));
    // Every volume but the last one opened was seen idle at 0 s.
    clock.advanceMilliseconds(29'000);
    fs->accessors().getPackAccessor(PackBuilder::volumeId("v64.pkg"));
    EXPECT_EQ(fs->accessors().openVolumeCount(), 65u);
    clock.advanceMilliseconds(1'000);
    fs->accessors().getPackAccessor(PackBuilder::volumeId("v64.pkg"));
    EXPECT_EQ(fs->accessors().openVolumeCount(), 1u);
}

} // namespace
