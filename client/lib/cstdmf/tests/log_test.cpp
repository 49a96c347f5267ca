#include "cstdmf/log.h"

#include <string>

#include <gtest/gtest.h>

#include "cstdmf/tests/capture_sink.h"

namespace Logging {
namespace {

using testing::CaptureSink;
using namespace std::chrono_literals;

TimePoint fakeNow = TimePoint(1'700'000'000s);
TimePoint fakeClock()
{
    return fakeNow;
}

constexpr SourceLocation scriptLocation{"a.cpp", 12, "F", "Script"};
constexpr SourceLocation plainLocation{"a.cpp", 13, "F", ""};

class LoggerTest : public ::testing::Test {
protected:
    LoggerTest()
    {
        fakeNow = TimePoint(1'700'000'000s);
        logger.setClock(&fakeClock);
        logger.addSink(sink);
    }

    Logger logger{"APP", defaultPattern, Level::Trace};
    std::shared_ptr<CaptureSink> sink = std::make_shared<CaptureSink>();
};

TEST_F(LoggerTest, DefaultPatternPrintsElapsedSecondsLevelAndCategory)
{
    fakeNow += 12345ms;
    logger.log(scriptLocation, Level::Info, "x\n");
    logger.log(plainLocation, Level::Info, "y\n");
    EXPECT_EQ(sink->lines(), "12.345 INFO: [Script] x\n12.345 INFO: y\n");
}

TEST_F(LoggerTest, RecordStampedBeforeTheFormatterPrintsZero)
{
    fakeNow -= 5s;
    logger.log(plainLocation, Level::Info, "early");
    EXPECT_EQ(sink->lines(), "0.000 INFO: early");
}

TEST_F(LoggerTest, EveryLevelPrintsItsName)
{
    const char* names[] = {"TRACE", "DEBUG", "INFO", "NOTICE", "WARNING", "ERROR", "CRITICAL", "HACK", "ASSET", "OFF"};
    for (int32_t level = 0; level <= 9; ++level) {
        logger.log(plainLocation, static_cast<Level>(level), "");
    }
    const auto records = sink->records();
    ASSERT_EQ(records.size(), 10u);
    for (int32_t level = 0; level <= 9; ++level) {
        EXPECT_EQ(records[level].line, std::string("0.000 ") + names[level] + ": ");
    }
}

TEST_F(LoggerTest, NoLineBreakIsAdded)
{
    logger.log(plainLocation, Level::Info, "a");
    logger.log(plainLocation, Level::Info, "b\n");
    EXPECT_EQ(sink->lines(), "0.000 INFO: a0.000 INFO: b\n");
}

TEST_F(LoggerTest, BraceFormFormatsAndPassesSingleArgumentThrough)
{
    logger.logFormat(plainLocation, Level::Info, "{} and {}\n", 1, "two");
    logger.logFormat(plainLocation, Level::Info, "{}", std::string("{not a format}"));
    const auto records = sink->records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "1 and two\n");
    EXPECT_EQ(records[1].text, "{not a format}");
}

TEST_F(LoggerTest, BraceFormWithMissingArgumentThrowsAndLogsNothing)
{
    EXPECT_THROW(logger.logFormat(plainLocation, Level::Info, "{}"), fmt::format_error);
    EXPECT_THROW(logger.logFormat(plainLocation, Level::Info, "{} {}", 1), fmt::format_error);
    EXPECT_TRUE(sink->records().empty());
    // The lock was released on the way out.
    logger.log(plainLocation, Level::Info, "after");
    EXPECT_EQ(sink->records().size(), 1u);
}

TEST_F(LoggerTest, PrintfFormAcceptsStdString)
{
    logger.logPrintf(plainLocation, Level::Warning, "%s: %d %x\n", std::string("name"), 42, 255u);
    ASSERT_EQ(sink->records().size(), 1u);
    EXPECT_EQ(sink->records()[0].text, "name: 42 ff\n");
}

TEST_F(LoggerTest, LongMessagesArriveWholeThroughBothForms)
{
    const std::string text(2000, 'q');
    logger.logFormat(plainLocation, Level::Info, "{}{}", text, "!");
    logger.logPrintf(plainLocation, Level::Info, "%s%s", text, "!");
    const auto records = sink->records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, text + "!");
    EXPECT_EQ(records[1].text, text + "!");
}

TEST_F(LoggerTest, LoggerPassesEveryLevelAndSinksFilterThemselves)
{
    auto strict = std::make_shared<CaptureSink>();
    logger.addSink(strict, Level::Warning);
    logger.log(plainLocation, Level::Trace, "t");
    logger.log(plainLocation, Level::Warning, "w");
    EXPECT_EQ(sink->records().size(), 2u);
    ASSERT_EQ(strict->records().size(), 1u);
    EXPECT_EQ(strict->records()[0].text, "w");
}

TEST_F(LoggerTest, LoggerLevelStopsBraceFormBeforeFormatting)
{
    logger.setLevel(Level::Error);
    // A bad format is not even looked at below the level.
    EXPECT_NO_THROW(logger.logFormat(plainLocation, Level::Info, "{}"));
    logger.logPrintf(plainLocation, Level::Info, "%d", 1);
    EXPECT_TRUE(sink->records().empty());
}

TEST_F(LoggerTest, AnySinkTakesFollowsTheLoggerAndItsSinks)
{
    logger.removeSink(sink);
    EXPECT_FALSE(logger.anySinkTakes(Level::Critical));
    auto strict = std::make_shared<CaptureSink>();
    logger.addSink(strict, Level::Warning);
    EXPECT_FALSE(logger.anySinkTakes(Level::Info));
    EXPECT_TRUE(logger.anySinkTakes(Level::Warning));
    logger.setLevel(Level::Error);
    EXPECT_FALSE(logger.anySinkTakes(Level::Warning));
    EXPECT_TRUE(logger.anySinkTakes(Level::Error));
}

class CountingSink final : public spdlog::sinks::sink {
public:
    void log(const spdlog::details::log_msg&) override { ++logs; }
    void flush() override { ++flushes; }
    void set_pattern(const std::string&) override {}
    void set_formatter(std::unique_ptr<spdlog::formatter> f) override { formatter = std::move(f); }
    int logs = 0;
    int flushes = 0;
    std::unique_ptr<spdlog::formatter> formatter;
};

TEST_F(LoggerTest, EveryRecordIsFlushedUnlessTheFlushLevelIsAbove)
{
    auto counting = std::make_shared<CountingSink>();
    logger.addSink(counting);
    logger.log(plainLocation, Level::Trace, "a");
    logger.log(plainLocation, Level::Info, "b");
    EXPECT_EQ(counting->flushes, 2);
    logger.setFlushLevel(Level::Error);
    logger.log(plainLocation, Level::Info, "c");
    EXPECT_EQ(counting->flushes, 2);
}

TEST_F(LoggerTest, SinkAttachedWithLevelOffGetsDefaultsOfTheLogger)
{
    auto other = std::make_shared<CaptureSink>();
    logger.addSink(other, Level::Off, "");
    EXPECT_EQ(other->level(), spdlog::level::trace);
    logger.log(scriptLocation, Level::Info, "x\n");
    EXPECT_EQ(other->lines(), "0.000 INFO: [Script] x\n");

    auto custom = std::make_shared<CaptureSink>();
    logger.addSink(custom, Level::Info, "%l|%v");
    EXPECT_EQ(custom->level(), spdlog::level::info);
    logger.log(scriptLocation, Level::Error, "e");
    EXPECT_EQ(custom->lines(), "ERROR|e");
}

TEST_F(LoggerTest, ReplaceSinkKeepsThePlaceAndRunsTheTransfer)
{
    auto last = std::make_shared<CaptureSink>();
    logger.addSink(last);
    auto replacement = std::make_shared<CaptureSink>();
    SinkPtr seenNew;
    SinkPtr seenOld;
    EXPECT_TRUE(logger.replaceSink(
        sink, replacement,
        [&](SinkPtr& newSink, const SinkPtr& oldSink) {
            seenNew = newSink;
            seenOld = oldSink;
        },
        "%v"));
    EXPECT_EQ(seenNew, replacement);
    EXPECT_EQ(seenOld, sink);
    const std::vector<SinkPtr> expected{replacement, last};
    EXPECT_EQ(logger.sinks(), expected);
    logger.log(plainLocation, Level::Trace, "t");
    EXPECT_EQ(replacement->lines(), "t");
}

TEST_F(LoggerTest, ReplaceSinkOfUnattachedSinkChangesNothing)
{
    auto stranger = std::make_shared<CaptureSink>();
    auto replacement = std::make_shared<CaptureSink>();
    bool transferred = false;
    EXPECT_FALSE(logger.replaceSink(
        stranger, replacement, [&](SinkPtr&, const SinkPtr&) { transferred = true; }, ""));
    EXPECT_FALSE(transferred);
    EXPECT_EQ(logger.sinks(), std::vector<SinkPtr>{sink});
}

TEST_F(LoggerTest, RemoveSinkRemovesOnlyTheFirstOfTwins)
{
    auto twin = std::make_shared<CaptureSink>();
    logger.addSink(twin);
    logger.addSink(sink);
    logger.removeSink(sink);
    const std::vector<SinkPtr> expected{twin, sink};
    EXPECT_EQ(logger.sinks(), expected);
    logger.removeSink(nullptr);
    EXPECT_EQ(logger.sinks(), expected);
}

TEST_F(LoggerTest, RecordsCarryThreadAndSource)
{
    struct SourceSink final : spdlog::sinks::base_sink<std::mutex> {
        void sink_it_(const spdlog::details::log_msg& msg) override
        {
            file = msg.source.filename;
            line = msg.source.line;
            thread = msg.thread_id;
            name = std::string(msg.logger_name.data(), msg.logger_name.size());
        }
        void flush_() override {}
        std::string file;
        int line = 0;
        size_t thread = 0;
        std::string name;
    };
    auto source = std::make_shared<SourceSink>();
    logger.addSink(source);
    logger.log(scriptLocation, Level::Info, "x");
    EXPECT_EQ(source->file, "a.cpp");
    EXPECT_EQ(source->line, 12);
    EXPECT_NE(source->thread, 0u);
    EXPECT_EQ(source->name, "APP");
}

TEST(CategoryFlagTest, ForeignRecordHasNoCategory)
{
    Logger logger("APP", defaultPattern, Level::Trace);
    auto formatter = logger.makeFormatter();
    formatter->set_pattern("%*%v");
    const spdlog::details::log_msg foreign("other", spdlog::level::info, "text");
    spdlog::memory_buf_t out;
    formatter->format(foreign, out);
    EXPECT_EQ(std::string(out.data(), out.size()), "text");
}

namespace Outer {
struct Widget {
    void report() const { OV_LOG_TEXT(Level::Info, nullptr, "w"); }
    void reportNetwork() const { OV_LOG_TEXT(Level::Info, "Network", "n"); }
    template <typename T>
    void reportFormatted(T value)
    {
        OV_LOG(Level::Info, "Script", "{}", value);
    }
    ~Widget() { OV_LOGF(Level::Info, nullptr, "%s", "gone"); }
};
} // namespace Outer

TEST(LogStatementTest, MacrosFillQualifiedNameAndCategory)
{
    auto capture = std::make_shared<CaptureSink>();
    appLogger().addSink(capture);
    {
        Outer::Widget widget;
        widget.report();
        widget.reportNetwork();
        widget.reportFormatted(7);
    }
    appLogger().removeSink(capture);
    const auto records = capture->records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].functionName, "Logging::{anonymous}::Outer::Widget::report");
    EXPECT_EQ(records[0].category, "Other");
    EXPECT_EQ(records[1].category, "Network");
    EXPECT_EQ(records[2].functionName, "Logging::{anonymous}::Outer::Widget::reportFormatted");
    EXPECT_EQ(records[2].text, "7");
    EXPECT_EQ(records[3].functionName, "Logging::{anonymous}::Outer::Widget::~Widget");
    EXPECT_EQ(records[3].text, "gone");
}

TEST(FunctionNameTest, ReducesPrettyNamesToQualifiedNames)
{
    using internal::qualifiedFunctionName;
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"CachingSink::~CachingSink()", "CachingSink::~CachingSink"},
        {"void ErrorMsgListener::output() const", "ErrorMsgListener::output"},
        {"static PythonFileLogger::FileConfig PythonFileLogger::fileConfigFromDataSection(const DataSection&)",
         "PythonFileLogger::fileConfigFromDataSection"},
        {"int main()", "main"},
        {"void ns::A::f(T) const [with T = int]", "ns::A::f"},
        {"std::map<int, std::pair<int, int> > ns::g(int (*)(int))", "ns::g"},
        {"bool ns::A::operator<(const ns::A&) const", "ns::A::operator<"},
        {"void ns::A::operator()(int)", "ns::A::operator()"},
        {"ns::A::operator bool() const", "ns::A::operator bool"},
        {"ns::f()::<lambda(int)>", "ns::f()::<lambda(int)>"},
    };
    for (const auto& [pretty, expected] : cases) {
        EXPECT_EQ(qualifiedFunctionName(pretty), expected) << pretty;
    }
}

} // namespace
} // namespace Logging
