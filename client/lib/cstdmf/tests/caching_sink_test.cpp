#include "cstdmf/caching_sink.h"

#include <gtest/gtest.h>

#include "cstdmf/log.h"
#include "cstdmf/tests/capture_sink.h"

namespace {

using Logging::Level;
using Logging::SourceLocation;
using Logging::testing::CaptureSink;

class CachingSinkTest : public ::testing::Test {
protected:
    void attach(const std::shared_ptr<CachingSink>& cache) { logger.addSink(cache); }

    Logging::Logger logger{"APP", Logging::defaultPattern, Level::Trace};
    std::shared_ptr<CaptureSink> target = std::make_shared<CaptureSink>();
};

TEST_F(CachingSinkTest, ReplaysRecordsInOrderWithTheirLocationAndCategory)
{
    auto cache = std::make_shared<CachingSink>();
    attach(cache);
    static constexpr SourceLocation first{"a.cpp", 1, "First::f", "Script"};
    static constexpr SourceLocation second{"b.cpp", 2, "Second::g", nullptr};
    logger.log(first, Level::Info, "one\n");
    logger.logFormat(second, Level::Warning, "two {}\n", 2);
    logger.log(first, Level::Trace, std::string(1500, 'l'));
    EXPECT_EQ(cache->recordCount(), 3u);

    logger.configureSink(target, Level::Trace, "%l %*%v|");
    cache->replayInto(*target);
    const auto records = target->records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].line, "INFO [Script] one\n|");
    EXPECT_EQ(records[0].functionName, "First::f");
    EXPECT_EQ(records[1].line, "WARNING two 2\n|");
    EXPECT_EQ(records[1].category, "");
    EXPECT_EQ(records[2].text, std::string(1500, 'l'));
    EXPECT_EQ(cache->recordCount(), 0u);
}

TEST_F(CachingSinkTest, ReplayRespectsTheTargetLevel)
{
    auto cache = std::make_shared<CachingSink>();
    attach(cache);
    static constexpr SourceLocation location{"a.cpp", 1, "f", "Other"};
    logger.log(location, Level::Debug, "debug");
    logger.log(location, Level::Error, "error");
    target->set_level(spdlog::level::warn);
    cache->replayInto(*target);
    ASSERT_EQ(target->records().size(), 1u);
    EXPECT_EQ(target->records()[0].text, "error");
}

TEST_F(CachingSinkTest, RecordsBeyondTheBudgetAreDroppedAndReportedOnce)
{
    // Room for two short records, not three.
    auto cache = std::make_shared<CachingSink>(2 * (sizeof(void*) * 16 + 16));
    attach(cache);
    static constexpr SourceLocation location{"a.cpp", 1, "f", "Other"};
    for (int i = 0; i < 5; ++i) {
        logger.logFormat(location, Level::Notice, "record {}\n", i);
    }
    const size_t kept = cache->recordCount();
    ASSERT_GE(kept, 1u);
    ASSERT_LT(kept, 5u);
    EXPECT_EQ(cache->droppedCount(), 5u - kept);

    cache->replayInto(*target);
    const auto records = target->records();
    ASSERT_EQ(records.size(), kept + 1);
    EXPECT_EQ(records[0].text, "record 0\n");
    EXPECT_EQ(records.back().level, Level::Warning);
    EXPECT_EQ(records.back().category, "Other");
    EXPECT_EQ(records.back().text.rfind(std::to_string(5 - kept) + " log records (", 0), 0u) << records.back().text;
    EXPECT_EQ(cache->droppedCount(), 0u);
}

TEST_F(CachingSinkTest, DestroyingAFullCacheSaysRecordsWereLost)
{
    auto appCapture = std::make_shared<CaptureSink>();
    Logging::appLogger().addSink(appCapture);
    {
        auto cache = std::make_shared<CachingSink>();
        attach(cache);
        static constexpr SourceLocation location{"a.cpp", 1, "f", "Other"};
        logger.log(location, Level::Info, "never written");
        logger.removeSink(cache);
    }
    {
        CachingSink empty;
    }
    Logging::appLogger().removeSink(appCapture);
    const auto records = appCapture->records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, Level::Error);
    EXPECT_EQ(records[0].text, "Non empty CachingSink destruction, possible data loss\n");
    EXPECT_EQ(records[0].functionName, "CachingSink::~CachingSink");
}

} // namespace
