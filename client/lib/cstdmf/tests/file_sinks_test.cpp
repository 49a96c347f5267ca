#include "cstdmf/file_sinks.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "cstdmf/log.h"
#include "cstdmf/log_settings.h"
#include "cstdmf/tests/temp_dir.h"

namespace Logging {
namespace {

using OVTest::readFile;
using OVTest::TempDir;
using OVTest::writeFile;
namespace fs = std::filesystem;

constexpr SourceLocation otherLocation{"a.cpp", 1, "f", "Other"};

class FileSinksTest : public ::testing::Test {
protected:
    FileSinksTest()
    {
        initLogSettings();
        registerCategories();
    }
    ~FileSinksTest() override { initLogSettings(); }

    std::shared_ptr<CustomRotatingFileSink> rotating(size_t maxSize, size_t maxFiles, uint32_t flags)
    {
        auto sink = std::make_shared<CustomRotatingFileSink>(base, maxSize, maxFiles, flags);
        logger.addSink(sink, Level::Trace, "%v");
        return sink;
    }

    TempDir dir;
    std::string base = dir.file("python.log");
    Logger logger{"APP", defaultPattern, Level::Trace};
};

TEST_F(FileSinksTest, RotationAtOpenFollowsTheFlags)
{
    struct Case {
        uint32_t flags;
        size_t existing;
        bool rotated;
    };
    const Case cases[] = {
        {3, 11, true}, {3, 10, false}, {1, 1, true}, {1, 0, false}, {0, 100, false}, {2, 100, false},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir.path() / "logs");
        const std::string name = dir.file("logs/python.log");
        fs::create_directories(dir.path() / "logs");
        if (c.existing > 0) {
            writeFile(name, std::string(c.existing, 'o'));
        }
        {
            CustomRotatingFileSink sink(name, 10, 2, c.flags);
        }
        EXPECT_EQ(fs::exists(dir.path() / "logs/python.1.log"), c.rotated) << c.flags << " " << c.existing;
    }
}

TEST_F(FileSinksTest, RotationShiftsVolumesAndDropsTheOldest)
{
    writeFile(base, std::string(20, 'b'));
    writeFile(dir.file("python.1.log"), "one");
    writeFile(dir.file("python.2.log"), "two");
    writeFile(dir.file("python.3.log"), "three");
    rotating(10, 3, CustomRotatingFileSink::RotateOnOpen | CustomRotatingFileSink::OnlyWhenOverSize);
    EXPECT_EQ(readFile(dir.file("python.1.log")), std::string(20, 'b'));
    EXPECT_EQ(readFile(dir.file("python.2.log")), "one");
    EXPECT_EQ(readFile(dir.file("python.3.log")), "two");
    EXPECT_FALSE(fs::exists(dir.file("python.4.log")));
    EXPECT_EQ(readFile(base), "");
}

TEST_F(FileSinksTest, RotatesWhileWritingOnlyWithItsFlag)
{
    rotating(10, 2, CustomRotatingFileSink::RotateWhileWriting);
    logger.log(otherLocation, Level::Info, "first\n");
    logger.log(otherLocation, Level::Info, "second\n");
    EXPECT_EQ(readFile(dir.file("python.1.log")), "first\n");
    EXPECT_EQ(readFile(base), "second\n");
}

TEST_F(FileSinksTest, WithoutTheWriteFlagTheFileGrowsPastItsSize)
{
    rotating(10, 2, CustomRotatingFileSink::RotateOnOpen | CustomRotatingFileSink::OnlyWhenOverSize);
    for (int i = 0; i < 5; ++i) {
        logger.log(otherLocation, Level::Info, "0123456789");
    }
    EXPECT_EQ(readFile(base).size(), 50u);
    EXPECT_FALSE(fs::exists(dir.file("python.1.log")));
}

TEST_F(FileSinksTest, CategoryTestedSinksWriteOnlyWhatPasses)
{
    auto rotatingSink = std::make_shared<RotatingFileSink>(base, 1 << 20, 2, 3);
    auto plainSink = std::make_shared<FileSink>(dir.file("plain.log"), true);
    logger.addSink(rotatingSink, Level::Trace, "%l %*%v");
    logger.addSink(plainSink, Level::Trace, "%l %*%v");
    static constexpr SourceLocation script{"a.cpp", 1, "f", "Script"};
    logger.log(otherLocation, Level::Info, "dropped\n");
    logger.log(otherLocation, Level::Notice, "kept\n");
    logger.log(script, Level::Info, "script\n");
    const std::string expected = "NOTICE [Other] kept\nINFO [Script] script\n";
    EXPECT_EQ(readFile(base), expected);
    EXPECT_EQ(readFile(dir.file("plain.log")), expected);
}

TEST_F(FileSinksTest, PlainFileSinkTruncatesOnOpen)
{
    writeFile(base, "old content");
    auto sink = std::make_shared<CustomFileSink>(base, true);
    logger.addSink(sink, Level::Trace, "%v");
    logger.log(otherLocation, Level::Info, "new");
    EXPECT_EQ(readFile(base), "new");
}

TEST_F(FileSinksTest, UnopenableFileIsReportedAndRecordsAreDropped)
{
    writeFile(dir.file("blocker"), "a file, not a folder");
    const std::string name = dir.file("blocker/python.log");
    ::testing::internal::CaptureStdout();
    auto sink = std::make_shared<RotatingFileSink>(name, 1024, 2, 3);
    auto plain = std::make_shared<FileSink>(name, true);
    logger.addSink(sink);
    logger.addSink(plain);
    logger.log(otherLocation, Level::Error, "lost\n");
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("spdlog fatal error: Failed opening file " + name + " for writing", 0), 0u) << printed;
}

TEST_F(FileSinksTest, BadSizesAreRefused)
{
    EXPECT_THROW(CustomRotatingFileSink(base, 0, 2, 3), spdlog::spdlog_ex);
    EXPECT_THROW(CustomRotatingFileSink(base, 10, 200001, 3), spdlog::spdlog_ex);
}

TEST(VolumeNameTest, IndexGoesBeforeTheExtension)
{
    const std::tuple<std::string, size_t, std::string> cases[] = {
        {"a/python.log", 0, "a/python.log"},
        {"a/python.log", 2, "a/python.2.log"},
        {"a.d/python", 1, "a.d/python.1"},
        {"a/.hidden", 3, "a/.hidden.3"},
    };
    for (const auto& [base, index, expected] : cases) {
        EXPECT_EQ(CustomRotatingFileSink::volumeName(base, index), expected);
    }
}

} // namespace
} // namespace Logging
