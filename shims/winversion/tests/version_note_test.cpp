#include "winversion/version_note.h"

#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

WINVERSION_DEFINE_NOTE(3, 14, 15, 92);

namespace WinVersion {
namespace {

TEST(VersionNoteTest, ABinaryCarriesItsOwnVersion)
{
    FileVersion version;
    ASSERT_TRUE(readFileVersion("/proc/self/exe", version));
    EXPECT_EQ(version.major, 3);
    EXPECT_EQ(version.minor, 14);
    EXPECT_EQ(version.build, 15);
    EXPECT_EQ(version.revision, 92);
}

TEST(VersionNoteTest, FilesWithoutTheNoteOrCutShortHaveNoVersion)
{
    FileVersion version;
    EXPECT_FALSE(readFileVersion("/bin/sh", version));
    EXPECT_FALSE(readFileVersion("/no/such/file", version));
    std::ifstream self("/proc/self/exe", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(self)), std::istreambuf_iterator<char>());
    for (size_t cut : {size_t(0), size_t(63), size_t(4096), bytes.size() / 2, bytes.size() - 1}) {
        EXPECT_FALSE(parseVersionNote(bytes.data(), cut, version)) << cut; // the section table lies at the end
    }
}

} // namespace
} // namespace WinVersion
