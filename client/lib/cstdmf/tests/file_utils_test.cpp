#include "cstdmf/file_utils.h"

#include "cstdmf/tests/app_log_capture.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class FileUtils : public ::testing::Test {
protected:
    FileUtils()
    {
        char pattern[] = "/tmp/ov_file_utils_XXXXXX";
        root = mkdtemp(pattern);
    }
    ~FileUtils() override { fs::remove_all(root); }

    std::string path(const std::string& relative) const { return (root / relative).string(); }

    fs::path root;
};

TEST_F(FileUtils, OpensExistingAndNewFilesWithoutAWord)
{
    OVTest::AppLogCapture log;
    std::ofstream(path("exists.txt")) << "content";

    std::FILE* file = ov_fopen(path("exists.txt").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char buffer[8] = {};
    EXPECT_EQ(std::fread(buffer, 1, 7, file), 7u);
    EXPECT_STREQ(buffer, "content");
    std::fclose(file);

    file = ov_fopen(path("new.txt").c_str(), "wt");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(fs::exists(path("new.txt")));

    EXPECT_TRUE(log.records().empty());
}

TEST_F(FileUtils, MissingFileIsNullWithoutAWord)
{
    OVTest::AppLogCapture log;
    EXPECT_EQ(ov_fopen(path("missing.bin").c_str(), "rb"), nullptr);
    EXPECT_TRUE(log.records().empty());
}

TEST_F(FileUtils, OtherFailuresAreLoggedWithTheReason)
{
    OVTest::AppLogCapture log;
    const std::string directory = path("");
    EXPECT_EQ(ov_fopen(directory.c_str(), "wb"), nullptr);
    const auto records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, Logging::Level::Error);
    EXPECT_EQ(records[0].text, "ov_fopen: can't open file '" + directory + "' in mode wb: Is a directory (21)\n");
}

TEST_F(FileUtils, BackSlashesSeparateAndTooLongPathsAreRefused)
{
    fs::create_directory(path("sub"));
    std::ofstream(path("sub/f.txt")) << "x";
    std::FILE* file = ov_fopen((root.string() + "\\sub\\f.txt").c_str(), "r");
    ASSERT_NE(file, nullptr);
    std::fclose(file);

    OVTest::AppLogCapture log;
    const std::string tooLong = root.string() + "/" + std::string(1023, 'a');
    EXPECT_EQ(ov_fopen(tooLong.c_str(), "w"), nullptr);
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_NE(log.records()[0].text.find("Failed to convert string"), std::string::npos);
}

TEST_F(FileUtils, MakeDirectoriesCreatesPrefixesBeforeSeparators)
{
    OVUtil::makeDirectories(path("a/b/c").c_str());
    EXPECT_TRUE(fs::is_directory(path("a/b")));
    EXPECT_FALSE(fs::exists(path("a/b/c"))) << "the last component of a file path is the file";

    OVUtil::makeDirectories(path("a/b/c/").c_str());
    EXPECT_TRUE(fs::is_directory(path("a/b/c")));

    OVUtil::makeDirectories(path("x\\y\\z").c_str());
    EXPECT_TRUE(fs::is_directory(path("x/y")));
}

} // namespace
