#include "cstdmf/error_message.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "cstdmf/critical_error_helper.h"
#include "cstdmf/log.h"
#include "cstdmf/tests/capture_sink.h"
#include "cstdmf/tests/temp_dir.h"
#include "cstdmf/unattended.h"

namespace {

using Logging::Level;
using Logging::testing::CaptureSink;
using OVTest::readFile;
using OVTest::TempDir;

std::atomic<int> handlerCalls{0};
std::shared_ptr<CaptureSink> deathSink;

void reportAndExit(const ErrorMessageHelper&, const char*)
{
    handlerCalls.fetch_add(1);
    // Give the second fatal error time to arrive and block.
    for (int i = 0; i < 2000 && ErrorMessageHelper::criticalErrorCount() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int criticalRecords = 0;
    for (const auto& record : deathSink->records()) {
        criticalRecords += record.level == Level::Critical ? 1 : 0;
    }
    std::fprintf(stderr, "raised=%d records=%d handlers=%d\n", ErrorMessageHelper::criticalErrorCount(),
                 criticalRecords, handlerCalls.load());
    std::fflush(stderr);
    ::_exit(0);
}

void raiseFromTwoThreads()
{
    deathSink = std::make_shared<CaptureSink>();
    Logging::appLogger().addSink(deathSink);
    ErrorMessageHelper::criticalCallback = &reportAndExit;
    std::atomic<int> ready{0};
    auto raise = [&ready](int id) {
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        CRITICAL_MSG("thread %d failed\n", id);
    };
    std::thread first(raise, 1);
    std::thread second(raise, 2);
    first.join();
    second.join();
}

TEST(CriticalMessageDeathTest, TwoThreadsAtOnceGiveOneRecordAndOneHandlerCall)
{
    EXPECT_EXIT(raiseFromTwoThreads(), ::testing::ExitedWithCode(0), "raised=2 records=1 handlers=1");
}

void expectTextCutTo32767(const ErrorMessageHelper& site, const char* text)
{
    const bool ok = std::strlen(text) == 32767 && std::string(site.macroName) == "CRITICAL_MSG" &&
                    std::string(site.functionName) == "{anonymous}::raiseLongText";
    std::fprintf(stderr, ok ? "cut as expected\n" : "wrong: %zu %s\n", std::strlen(text), site.functionName);
    ::_exit(0);
}

void raiseLongText()
{
    ErrorMessageHelper::criticalCallback = &expectTextCutTo32767;
    const std::string text(40000, 'z');
    CRITICAL_MSG("%s", text.c_str());
}

TEST(CriticalMessageDeathTest, FormattedTextIsCutAt32767Characters)
{
    EXPECT_EXIT(raiseLongText(), ::testing::ExitedWithCode(0), "cut as expected");
}

TEST(CriticalMessageDeathTest, ReturningCallbackEndsTheProcess)
{
    auto raise = [] {
        ErrorMessageHelper::criticalCallback = [](const ErrorMessageHelper&, const char*) {};
        CRITICAL_MSG("returned\n");
    };
    EXPECT_DEATH(raise(), "");
}

TEST(CriticalMessageDeathTest, DefaultHandlerReportsAndExitsWithFailure)
{
    auto raise = [] {
        unsetenv("OV_UNATTENDED_MACHINE");
        CRITICAL_MSG("no callback %d\n", 5);
    };
    EXPECT_EXIT(raise(), ::testing::ExitedWithCode(CriticalErrorHelper::criticalExitCode), "no callback 5");
}

TEST(CriticalMessageDeathTest, UnattendedMachineLeavesLastWordsInDebugLog)
{
    // The answer is computed once per process; only death-test children of
    // this binary ask, so each child starts without one.
    TempDir dir;
    auto raise = [&dir] {
        setenv("OV_UNATTENDED_MACHINE", "NOT TRUE", 1);
        std::filesystem::current_path(dir.path());
        CRITICAL_MSG("fatal %s\n", "words");
    };
    EXPECT_EXIT(raise(), ::testing::KilledBySignal(SIGABRT), "fatal words");
    const std::string log = readFile(dir.path() / "debug.log");
    // Two entries, each "\n" + ctime text (24 characters and "\n") + text +
    // "\n": the notice, then the crash report that holds the fatal text.
    const std::string notice = "Critical Error, aborting test.\n";
    ASSERT_GT(log.size(), 2 * 26 + notice.size()) << log;
    EXPECT_EQ(log.front(), '\n');
    EXPECT_EQ(log.substr(26, notice.size()), notice);
    EXPECT_EQ(log[26 + notice.size()], '\n');
    EXPECT_NE(log.find("Message:\nfatal words\n"), std::string::npos) << log;
}

TEST(UnattendedDeathTest, AnswerIsComputedOnceAndAttendedWritesNoDebugLog)
{
    TempDir dir;
    auto check = [&dir] {
        unsetenv("OV_UNATTENDED_MACHINE");
        std::filesystem::current_path(dir.path());
        const bool first = OV::isUnattendedMachine();
        setenv("OV_UNATTENDED_MACHINE", "TRUE", 1);
        const bool second = OV::isUnattendedMachine();
        CriticalErrorHelper::writeDebugLog("not written");
        std::fprintf(stderr, "first=%d second=%d modes=%d\n", first, second, OV::unattendedModeSet());
        std::exit(0);
    };
    EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "first=0 second=0 modes=0");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "debug.log"));
}

TEST(UnattendedDeathTest, ForceUnattendedCountsWithoutTheVariable)
{
    auto check = [] {
        unsetenv("OV_UNATTENDED_MACHINE");
        OV::forceUnattended = true;
        const bool unattended = OV::isUnattendedMachine();
        std::fprintf(stderr, "unattended=%d modes=%d\n", unattended, OV::unattendedModeSet());
        std::exit(0);
    };
    EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "unattended=1 modes=1");
}

TEST(UnattendedTest, ValuesContainingTrueMeanUnattended)
{
    const std::pair<const char*, bool> cases[] = {
        {"TRUE", true},  {"NOT TRUE", true}, {"FALSE", false}, {"1", false},
        {"true", false}, {"", false},        {nullptr, false},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(OV::meansUnattended(value), expected) << (value ? value : "(unset)");
    }
}

TEST(CriticalMessageDeathTest, RaisedWhileTheLoggerIsLockedItStillEnds)
{
    // A fatal error inside a sink exchange: the logger's lock is held
    // exclusive by the raising thread, so the record goes to standard error.
    auto raise = [] {
        auto first = std::make_shared<CaptureSink>();
        Logging::appLogger().addSink(first);
        Logging::appLogger().replaceSink(
            first, std::make_shared<CaptureSink>(),
            [](Logging::SinkPtr&, const Logging::SinkPtr&) { CRITICAL_MSG("inside\n"); }, "");
    };
    EXPECT_EXIT(raise(), ::testing::ExitedWithCode(CriticalErrorHelper::criticalExitCode), "inside\n(.|\n)*inside");
}

class AlarmTest : public ::testing::Test {
protected:
    AlarmTest() { Logging::appLogger().addSink(sink, Level::Off, "%l: %*%v"); }
    ~AlarmTest() override
    {
        Logging::appLogger().removeSink(sink);
        ErrorMessageHelper::alarmCallback = nullptr;
    }
    std::shared_ptr<CaptureSink> sink = std::make_shared<CaptureSink>();
};

TEST_F(AlarmTest, AlarmWithoutCallbackSaysItWasIgnored)
{
    ALARM_MSG("disk %s\n", "full");
    EXPECT_EQ(sink->lines(), "ERROR: [ALARM] disk full\nERROR: [Other] last alarm message ignored\n");
    EXPECT_EQ(sink->records()[1].functionName, "ErrorMessageHelper::alarmHandler");
}

std::string alarmSeen;
void recordAlarm(const ErrorMessageHelper& site, const char* text)
{
    alarmSeen = std::string(site.macroName) + "|" + site.functionName + "|" + text;
}

TEST_F(AlarmTest, AlarmGoesToTheInstalledCallback)
{
    ErrorMessageHelper::alarmCallback = &recordAlarm;
    ALARM_MSG("low %d\n", 3);
    EXPECT_EQ(sink->lines(), "ERROR: [ALARM] low 3\n");
    EXPECT_EQ(alarmSeen, "ALARM_MSG|{anonymous}::AlarmTest_AlarmGoesToTheInstalledCallback_Test::TestBody|low 3\n");
}

} // namespace
