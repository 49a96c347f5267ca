#include "resmgr/pack_file_raw_accessor.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/temp_dir.h"
#include "pack_entry_writers.h"
#include "test_support.h"

namespace {

using pfs::details::openPackAccessor;
using pfs::details::PackAccessorPtr;
using pfs::details::PackFileRawAccessor;
using ResMgrTest::loggedOnce;
using ResMgrTest::ScopedCapture;

class PackFileRawAccessorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        volume_ = PackTest::randomContent(3 * 4096 + 1000, 7);
        dir_.write("volume.pkg", volume_);
        pack_ = openPackAccessor(dir_.file("volume.pkg"));
        ASSERT_TRUE(pack_);
    }

    OVTest::TempDir dir_;
    std::string volume_;
    PackAccessorPtr pack_;
};

TEST_F(PackFileRawAccessorTest, ReadsStayInsideTheEntry)
{
    PackFileRawAccessor entry(pack_, 5000, 300);
    EXPECT_EQ(entry.size(), 300u);
    char buffer[400];
    EXPECT_EQ(entry.read(buffer, 400, 0), 300);
    EXPECT_EQ(std::string(buffer, 300), volume_.substr(5000, 300));
    EXPECT_EQ(entry.read(buffer, 400, 250), 50);
    EXPECT_EQ(std::string(buffer, 50), volume_.substr(5250, 50));
    EXPECT_EQ(entry.read(buffer, 10, 300), 0);
    EXPECT_EQ(entry.read(buffer, 10, 301), 0);
    // Volumes are opened for reading only.
    EXPECT_EQ(entry.write("x", 1, 0), 0);
    EXPECT_EQ(std::string(dir_.read("volume.pkg")), volume_);
}

TEST_F(PackFileRawAccessorTest, MapsEntriesAtAnyOffset)
{
    for (const uint64_t offset : {0u, 1u, 4095u, 4096u, 4097u, 9000u}) {
        SCOPED_TRACE(offset);
        PackFileRawAccessor entry(pack_, offset, 2000);
        const char* data = static_cast<const char*>(entry.data());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(entry.data(), data);
        EXPECT_EQ(std::string(data, 2000), volume_.substr(offset, 2000));
    }
    PackFileRawAccessor empty(pack_, volume_.size(), 0);
    EXPECT_NE(empty.data(), nullptr);
}

TEST_F(PackFileRawAccessorTest, EntryPastTheEndOfItsVolumeIsNotMapped)
{
    ScopedCapture capture;
    PackFileRawAccessor tooLong(pack_, volume_.size() - 10, 11);
    EXPECT_EQ(tooLong.data(), nullptr);
    PackFileRawAccessor outside(pack_, volume_.size() + 1, 1);
    EXPECT_EQ(outside.data(), nullptr);
    EXPECT_EQ(capture.matching("past the end of its volume").size(), 2u);
    // Reading gives what the volume holds.
    char buffer[20];
    EXPECT_EQ(tooLong.read(buffer, 20, 0), 10);
}

TEST_F(PackFileRawAccessorTest, VolumeFailuresAreLogged)
{
    ScopedCapture capture;
    EXPECT_FALSE(openPackAccessor(dir_.file("missing.pkg")));
    EXPECT_EQ(capture.matching("Failed to open file " + dir_.file("missing.pkg") + " ( LastError = 2 )").size(), 1u);

    // A directory opens, but cannot be read.
    PackAccessorPtr directory = openPackAccessor(dir_.path().string());
    ASSERT_TRUE(directory);
    char byte;
    EXPECT_EQ(directory->read(&byte, 1, 0), 0u);
    EXPECT_TRUE(loggedOnce(capture, "PackAccessor::read failed: 0x00000015", Logging::Level::Error));
}

} // namespace
