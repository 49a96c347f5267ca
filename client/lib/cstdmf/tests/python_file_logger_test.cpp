#include "cstdmf/python_file_logger.h"

#include <cctype>
#include <filesystem>

#include <gtest/gtest.h>

#include "cstdmf/build_info.h"
#include "cstdmf/log_settings.h"
#include "cstdmf/tests/temp_dir.h"

namespace PythonFileLogger {
namespace {

using Logging::Level;
using OVTest::readFile;
using OVTest::TempDir;
using OVTest::writeFile;
namespace fs = std::filesystem;

// Whether `text` has the form of `shape`, where '9' stands for a digit,
// '#' for a digit or a blank, 'A' for a letter, and every other character for itself.
bool hasShape(std::string_view text, std::string_view shape)
{
    if (text.size() != shape.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool ok = shape[i] == '9'   ? std::isdigit(c) != 0
                        : shape[i] == '#' ? std::isdigit(c) != 0 || c == ' '
                        : shape[i] == 'A' ? std::isalpha(c) != 0
                                          : text[i] == shape[i];
        if (!ok) {
            return false;
        }
    }
    return true;
}

constexpr std::string_view timeStampShape = "9999-99-99 99:99:99.999: ";

// The text with the file pattern's date and time taken off every line that
// starts with one; a line without one is left as it is.
std::string withoutTimeStamps(const std::string& text)
{
    std::string result;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string_view line(text.data() + start, end - start);
        if (line.size() >= timeStampShape.size() && hasShape(line.substr(0, timeStampShape.size()), timeStampShape)) {
            line.remove_prefix(timeStampShape.size());
        }
        result += line;
        start = end;
    }
    return result;
}

class PythonFileLoggerTest : public ::testing::Test {
protected:
    PythonFileLoggerTest()
    {
        Logging::initLogSettings();
        Logging::registerCategories();
    }
    ~PythonFileLoggerTest() override
    {
        resetCache();
        Logging::initLogSettings();
    }

    // The process's start-up cache waits out each test.
    ScopedCacheAside startUpCache;

    FileConfig rotatingConfig(int32_t maxFiles, int32_t maxSizeMb) const
    {
        return {Rotation{maxFiles, maxSizeMb}, dir.file("profile/python.log")};
    }

    std::string logPath() const { return dir.file("profile/python.log"); }

    TempDir dir;
};

TEST_F(PythonFileLoggerTest, CachedRecordsComeFirstThroughTheCategoryTest)
{
    initCache(true);
    OV_LOG_TEXT(Level::Info, nullptr, "dropped\n");
    OV_LOG_TEXT(Level::Notice, nullptr, "kept\n");
    OV_LOG(Level::Info, "Script", "script {}\n", 1);
    const std::string banner = makeBanner(*cache());
    cache()->attachFile(rotatingConfig(2, 5));
    EXPECT_EQ(cache()->cacheSink(), nullptr);
    OV_LOGF(Level::Warning, nullptr, "direct %d\n", 2);
    resetCache();

    const std::string content = readFile(logPath());
    ASSERT_EQ(content.rfind(banner, 0), 0u) << content;
    const std::string records = content.substr(banner.size());
    EXPECT_EQ(withoutTimeStamps(records),
              "NOTICE: [Other] kept\nINFO: [Script] script 1\nWARNING: [Other] direct 2\n" + makeClosingText());
    EXPECT_TRUE(hasShape(records.substr(0, timeStampShape.size()), timeStampShape)) << records;
}

TEST_F(PythonFileLoggerTest, AttachingTwiceAndInitialisingTwiceDoNothing)
{
    initCache(true);
    Cache* first = cache();
    initCache(false);
    EXPECT_EQ(cache(), first);
    cache()->attachFile(rotatingConfig(2, 5));
    const Logging::SinkPtr fileSink = cache()->fileSink();
    cache()->attachFile({std::nullopt, dir.file("other.log")});
    EXPECT_EQ(cache()->fileSink(), fileSink);
    EXPECT_FALSE(fs::exists(dir.file("other.log")));
}

TEST_F(PythonFileLoggerTest, WithoutCacheTheFileIsAddedDirectly)
{
    initCache(false);
    EXPECT_EQ(cache()->cacheSink(), nullptr);
    cache()->attachFile(rotatingConfig(2, 5));
    OV_LOG_TEXT(Level::Error, nullptr, "direct\n");
    EXPECT_EQ(withoutTimeStamps(readFile(logPath())), makeBanner(*cache()) + "ERROR: [Other] direct\n");
}

TEST_F(PythonFileLoggerTest, OversizedFileIsRotatedAtStartAndNeverDuringTheRun)
{
    fs::create_directories(dir.path() / "profile");
    const std::string old(1048577, 'o');
    writeFile(logPath(), old);
    writeFile(dir.file("profile/python.1.log"), "one");
    writeFile(dir.file("profile/python.2.log"), "two");
    initCache(true);
    cache()->attachFile(rotatingConfig(3, 1));

    const std::string previous = readFile(dir.file("profile/python.1.log"));
    EXPECT_EQ(previous.substr(0, old.size()), old);
    EXPECT_EQ(readFile(dir.file("profile/python.2.log")), "one");
    EXPECT_EQ(readFile(dir.file("profile/python.3.log")), "two");
    EXPECT_EQ(readFile(logPath()).rfind(makeBanner(*cache()), 0), 0u);

    const std::string line(1000, 'n');
    for (int i = 0; i < 1100; ++i) {
        OV_LOG_TEXT(Level::Notice, nullptr, line);
    }
    EXPECT_GT(fs::file_size(logPath()), 1048576u);
    EXPECT_FALSE(fs::exists(dir.file("profile/python.4.log")));
    EXPECT_EQ(readFile(dir.file("profile/python.1.log")), previous);
}

TEST_F(PythonFileLoggerTest, SmallerFileIsAppendedTo)
{
    fs::create_directories(dir.path() / "profile");
    writeFile(logPath(), "earlier run\n");
    initCache(true);
    cache()->attachFile(rotatingConfig(2, 5));
    EXPECT_EQ(readFile(logPath()), "earlier run\n" + makeBanner(*cache()));
    EXPECT_FALSE(fs::exists(dir.file("profile/python.1.log")));
}

TEST_F(PythonFileLoggerTest, PlainFileIsTruncated)
{
    writeFile(dir.file("plain.log"), "old");
    initCache(true);
    cache()->attachFile({std::nullopt, dir.file("plain.log")});
    EXPECT_EQ(readFile(dir.file("plain.log")), makeBanner(*cache()));
}

TEST_F(PythonFileLoggerTest, RefusedSettingKeepsTheCache)
{
    initCache(true);
    OV_LOG_TEXT(Level::Notice, nullptr, "waiting\n");
    ::testing::internal::CaptureStdout();
    cache()->attachFile(rotatingConfig(2, 0));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "spdlog fatal error: rotating sink constructor: max_size arg cannot be zero\n");
    EXPECT_EQ(cache()->fileSink(), nullptr);
    ASSERT_NE(cache()->cacheSink(), nullptr);
    EXPECT_EQ(cache()->cacheSink()->recordCount(), 1u);

    cache()->attachFile(rotatingConfig(2, 5));
    EXPECT_EQ(withoutTimeStamps(readFile(logPath())), makeBanner(*cache()) + "NOTICE: [Other] waiting\n");
}

TEST_F(PythonFileLoggerTest, BannerAndClosingText)
{
    initCache(false);
    char started[64];
    const std::time_t startTime = cache()->startTime();
    std::tm parts{};
    localtime_r(&startTime, &parts);
    std::strftime(started, sizeof(started), "%c", &parts);
    const std::string top = "/" + std::string(108, '=') + "\\";
    EXPECT_EQ(makeBanner(*cache()), "\n" + top + "\ncstdmf_tests " + std::string(BuildInfo::productVersion()) +
                                        " (compiled at " + std::string(BuildInfo::buildTimeStamp()) + ") starting on " +
                                        started + "\n\n");
    EXPECT_EQ(makeClosingText(), "\n\\" + std::string(108, '=') + "/\n");
    EXPECT_TRUE(hasShape(BuildInfo::buildTimeStamp(), "99:99:99 AAA #9 9999")) << BuildInfo::buildTimeStamp();
}

TEST(LoggingStartUpDeathTest, CacheIsAttachedBeforeMain)
{
    // A fresh process, so nothing of this test run has touched the cache.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto check = [] {
        const Cache* startUp = cache();
        const bool attached = startUp != nullptr && startUp->cacheSink() != nullptr &&
                              Logging::appLogger().sinks() == std::vector<Logging::SinkPtr>{startUp->cacheSink()};
        std::fprintf(stderr, "attached=%d settings=%d\n", attached, !Logging::logSettings().configured);
        std::exit(0);
    };
    EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "attached=1 settings=1");
}

TEST(LogFileNameTest, SuffixWithAndWithoutTimeStamp)
{
    EXPECT_EQ(makeLogFileName("python", false), "python.log");
    EXPECT_EQ(makeLogFileName("profile/python", false), "profile/python.log");
    EXPECT_TRUE(hasShape(makeLogFileName("python", true), "python-9999-99-99_99-99-99.log"));
}

} // namespace
} // namespace PythonFileLogger
