#include "cstdmf/crash_handler.h"

#include "cstdmf/crash_report.h"
#include "cstdmf/critical_error_helper.h"
#include "cstdmf/error_message.h"
#include "cstdmf/executable_path.h"
#include "cstdmf/log_settings.h"
#include "dbghelp/minidump_reader.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// Read at run time, so that the compiler does not see the bad address.
volatile uintptr_t address16 = 0x10;

using OVTest::readFile;
using OVTest::TempDir;

// The files a crash left in a test's folder.
struct CrashFiles {
    std::string crash; // the ".crash" file's content, empty when there is none
    std::string crashName;
    std::string dumpPath;
    std::string debugLog;
};

CrashFiles crashFilesIn(const TempDir& dir)
{
    CrashFiles files;
    const std::filesystem::path folder = dir.path() / "crashes";
    if (std::filesystem::exists(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".crash")) {
                files.crash = readFile(entry.path());
                files.crashName = name;
            } else if (name.ends_with(".dmp")) {
                files.dumpPath = entry.path().string();
            }
        }
    }
    if (std::filesystem::exists(dir.path() / "debug.log"))
        files.debugLog = readFile(dir.path() / "debug.log");
    return files;
}

// "<program>-YYYY-mm-dd_HH-MM-SS<extension>"
bool isCrashFileName(const std::string& name, const std::string& extension)
{
    const std::string program = OVUtil::getExecutableName() + "-";
    if (!name.starts_with(program) || !name.ends_with(extension))
        return false;
    const std::string stamp = name.substr(program.size(), name.size() - program.size() - extension.size());
    const std::string pattern = "dddd-dd-dd_dd-dd-dd";
    if (stamp.size() != pattern.size())
        return false;
    for (size_t i = 0; i < stamp.size(); ++i)
        if (pattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(stamp[i])) : stamp[i] != pattern[i])
            return false;
    return true;
}

// Death tests fork: the child shares the test's folder with the parent.
class CrashHandlerDeathTest : public ::testing::Test {
protected:
    // In the child: crash files into the test's folder, the working
    // directory there for "debug.log", and the handlers in place.
    void prepareChild(bool unattended, int32_t dumpLevel)
    {
        if (unattended)
            ::setenv("OV_UNATTENDED_MACHINE", "TRUE", 1);
        else
            ::unsetenv("OV_UNATTENDED_MACHINE");
        std::filesystem::current_path(dir.path());
        CriticalErrorHelper::setCrashFolder(dir.file("crashes/"));
        CriticalErrorHelper::dumpLevel = dumpLevel;
        if (!OV::installCrashHandler())
            std::abort();
    }

    TempDir dir;
};

// The line of the faulting write; the parent, which never runs it, knows it too.
constexpr int faultLine = __LINE__ + 3;
__attribute__((noinline)) void writeToAddress16()
{
    *reinterpret_cast<volatile int*>(address16) = 1;
}

TEST_F(CrashHandlerDeathTest, FatalErrorOnAnUnattendedMachineLeavesReportAndLastWords)
{
    const auto child = [&] {
        prepareChild(true, 0);
        CRITICAL_MSG("boom %d\n", 7);
    };
    EXPECT_EXIT(child(), ::testing::KilledBySignal(SIGABRT), "boom 7");

    const CrashFiles files = crashFilesIn(dir);
    EXPECT_TRUE(isCrashFileName(files.crashName, ".crash")) << files.crashName;
    EXPECT_TRUE(files.dumpPath.empty());
    const std::string header = "Application " + OVUtil::getExecutablePathW() + " crashed at ";
    EXPECT_TRUE(files.crash.starts_with(header)) << files.crash;
    for (const char* expected : {"\n\nMessage:\nboom 7\n", "\nSystem info:\n\tOS Name: ", "\tOS Architecture: x86_64\n",
                                 "\n\nMemory info:\n\tVirtual memory: ", "\tWorking set (process physical memory): ",
                                 "\tCommit charge (working set + process page file usage): ",
                                 "\tGlobal physical memory: ", "\tGlobal commitable memory (physical + pagefile): ",
                                 "\r\n\r\nSystem info:\r\nAPPLICATION = ", " PROCESSOR(S) = "})
        EXPECT_NE(files.crash.find(expected), std::string::npos) << expected;
    EXPECT_TRUE(files.crash.ends_with("\r\n\r\n"));
    EXPECT_EQ(files.crash.find("Crash dump saved to"), std::string::npos);

    // The notice, then the report; no dump was attempted.
    const size_t notice = files.debugLog.find("Critical Error, aborting test.\n");
    const size_t report = files.debugLog.find(header);
    ASSERT_NE(notice, std::string::npos) << files.debugLog;
    ASSERT_NE(report, std::string::npos) << files.debugLog;
    EXPECT_LT(notice, report);
    EXPECT_NE(files.debugLog.find("Message:\nboom 7\n"), std::string::npos);
    EXPECT_EQ(files.debugLog.find("Crash dump saved to"), std::string::npos);
}

TEST_F(CrashHandlerDeathTest, AccessViolationNamesTheAccessAndTheFaultingFrames)
{
    const auto child = [&] {
        prepareChild(true, 1);
        writeToAddress16();
    };
    EXPECT_EXIT(child(), ::testing::KilledBySignal(SIGABRT), "EXCEPTION_ACCESS_VIOLATION");

    const CrashFiles files = crashFilesIn(dir);
    const std::string intro =
        "Message:\nThe Orvane Client has encountered an unhandled exception and must close "
        "(EXCEPTION_ACCESS_VIOLATION : 0xC0000005 @ 0x";
    const size_t message = files.crash.find(intro);
    ASSERT_NE(message, std::string::npos) << files.crash;
    const size_t traceHeader = files.crash.find(") (Write @ 0x00000010)\nCurrent thread #", message);
    ASSERT_NE(traceHeader, std::string::npos) << files.crash;
    EXPECT_NE(files.crash.find(" native trace:\n", traceHeader), std::string::npos);
    EXPECT_NE(files.crash.find("crash_handler_test.cpp(" + std::to_string(faultLine) +
                               ") : cstdmf_tests!(anonymous namespace)::writeToAddress16()\n"),
              std::string::npos)
        << files.crash;
    EXPECT_NE(files.crash.find(") : cstdmf_tests!(anonymous namespace)::CrashHandlerDeathTest_"
                               "AccessViolationNamesTheAccessAndTheFaultingFrames_Test::TestBody()\n"),
              std::string::npos)
        << files.crash;

    // The dump was written, and said so only then.
    ASSERT_TRUE(isCrashFileName(std::filesystem::path(files.dumpPath).filename().string(), ".dmp"));
    EXPECT_NE(files.debugLog.find("Crash dump saved to " + files.dumpPath + "\n"), std::string::npos) << files.debugLog;
    EXPECT_EQ(std::filesystem::status(files.dumpPath).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const auto dump = dbghelp::parseMiniDump(readFile(files.dumpPath));
    ASSERT_TRUE(dump);
    EXPECT_EQ(dump->type, dbghelp::DumpType::Normal);
    ASSERT_TRUE(dump->exception);
    EXPECT_EQ(dump->exception->code, 0xC0000005u);
    EXPECT_EQ(dump->exception->signal, SIGSEGV);
    EXPECT_EQ(dump->exception->faultAddress, 0x10u);
    EXPECT_EQ(dump->exception->parameters[0], 1u);
    ASSERT_TRUE(dump->context);
    EXPECT_EQ(dump->context->threadId, dump->threadId);
    EXPECT_EQ(dump->context->registers[REG_RIP], dump->exception->instructionAddress);
    ASSERT_EQ(dump->memory.size(), 1u);
    EXPECT_LE(dump->memory[0].address, dump->context->registers[REG_RSP]);
}

TEST_F(CrashHandlerDeathTest, DumpLevelTwoWritesAllMemory)
{
    const auto child = [&] {
        prepareChild(true, 2);
        CRITICAL_MSG("full\n");
    };
    EXPECT_EXIT(child(), ::testing::KilledBySignal(SIGABRT), "full");
    const CrashFiles files = crashFilesIn(dir);
    const auto dump = dbghelp::parseMiniDump(readFile(files.dumpPath));
    ASSERT_TRUE(dump);
    EXPECT_EQ(dump->type, dbghelp::DumpType::WithFullMemory);
    EXPECT_FALSE(dump->exception);
    EXPECT_GT(dump->memory.size(), 1u);
}

TEST_F(CrashHandlerDeathTest, AttendedMachineShowsTheReportAndExits)
{
    const auto child = [&] {
        prepareChild(false, 0);
        CRITICAL_MSG("seen\n");
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(CriticalErrorHelper::criticalExitCode),
                "Critical Error Occurred\nApplication .* crashed at (.|\n)*seen\n(.|\n)*The application must exit.\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "debug.log"));
    EXPECT_FALSE(crashFilesIn(dir).crash.empty());
}

TEST_F(CrashHandlerDeathTest, ACrashReportClientCanTakeTheCrashFileOver)
{
    const auto child = [&] {
        prepareChild(true, 0);
        CriticalErrorHelper::saveCrashInfoEnabled = false;
        CRITICAL_MSG("client\n");
    };
    EXPECT_EXIT(child(), ::testing::KilledBySignal(SIGABRT), "client");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "crashes"));
    EXPECT_NE(crashFilesIn(dir).debugLog.find("client"), std::string::npos);
}

std::atomic<uint64_t> busyCount{0};

class ReportThreadState final : public Logging::CriticalMessageCallback {
public:
    void handleCritical(const char* report) override
    {
        const uint64_t before = busyCount.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::fprintf(stderr, "worker %s; report so far ends \"%s\"\n",
                     busyCount.load() == before ? "stopped" : "running",
                     std::string(report).substr(std::string(report).size() - 6).c_str());
    }
};

TEST_F(CrashHandlerDeathTest, OtherThreadsStopBeforeTheCallbacksRun)
{
    const auto child = [&] {
        prepareChild(true, 0);
        Logging::initLogSettings();
        static ReportThreadState callback;
        Logging::logSettings().criticalCallbacks.push_back(&callback);
        std::thread([] {
            for (;;)
                busyCount.fetch_add(1);
        }).detach();
        while (busyCount.load() == 0) {
        }
        CRITICAL_MSG("stop all\n");
    };
    EXPECT_EXIT(child(), ::testing::KilledBySignal(SIGABRT), "worker stopped; report so far ends \"p all\n\"");
}

// Deeper than any stack, but not endless as far as the compiler can tell.
__attribute__((noinline)) int recurse(int depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return depth == 1 << 30 ? frame[0] : recurse(depth + 1) + frame[0];
}

TEST_F(CrashHandlerDeathTest, StackOverflowIsReportedFromTheAlternateStack)
{
    const auto child = [&] {
        prepareChild(true, 0);
        recurse(0);
    };
    EXPECT_EXIT(child(), ::testing::KilledBySignal(SIGABRT), "EXCEPTION_STACK_OVERFLOW");
    EXPECT_NE(crashFilesIn(dir).crash.find("(EXCEPTION_STACK_OVERFLOW : 0xC00000FD @ 0x"), std::string::npos);
}

TEST_F(CrashHandlerDeathTest, AFaultInsideTheCrashPathEndsTheProcessWithThatFault)
{
    const auto child = [&] {
        prepareChild(true, 0);
        ErrorMessageHelper::criticalCallback = [](const ErrorMessageHelper&, const char*) { writeToAddress16(); };
        writeToAddress16();
    };
    EXPECT_EXIT(child(), ::testing::KilledBySignal(SIGSEGV), "Fault while handling a crash");
}

} // namespace
