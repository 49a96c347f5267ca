#include "pyx_watchdog_integration/pyx_client_lib.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cstdmf/crash_handler.h"
#include "cstdmf/crash_report.h"
#include "cstdmf/error_message.h"
#include "cstdmf/string_conversion.h"
#include "fake_library.h"

namespace PYX {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Status = ClientLibStatus;

struct Message {
    int severity;
    std::string text;
    bool operator==(const Message&) const = default;
};

using testing::FakeLibrary;

class PyxClientLib : public ::testing::Test {
protected:
    void TearDown() override { TerminateLib(); }

    Status init(const std::u16string* path)
    {
        return InitLib(
            Configuration{},
            [this](MessageSeverity severity, const char16_t* text) {
                std::string utf8;
                ov_wideToUtf8String(text, utf8);
                messages.push_back({severity, utf8});
            },
            [this](Status from, Status to) { statuses.emplace_back(from, to); }, 0, path ? path->c_str() : nullptr);
    }
    Status init(const std::string& path)
    {
        const std::u16string wide(path.begin(), path.end());
        return init(&wide);
    }

    std::vector<Message> messages;
    std::vector<std::pair<Status, Status>> statuses;
};

const std::string kFakeDir = FAKE_PYX_DIR;

TEST_F(PyxClientLib, LoadsAFolderOrAFileAndReportsTheVersion)
{
    for (const std::string& path : {kFakeDir, kFakeDir + "/", kFakeDir + "/pyx_monitor_client.dll"}) {
        FakeLibrary fake(kFakeDir);
        ASSERT_NE(&fake.seam(), nullptr);
        EXPECT_EQ(init(path), Status::OutprocessInitialization);
        EXPECT_EQ(messages, (std::vector<Message>{{1, "PYX library=\"" + kFakeDir +
                                                          "/pyx_monitor_client.dll\" was successfully loaded. "
                                                          "API version = -3"}}))
            << path;
        EXPECT_TRUE(statuses.empty());
        EXPECT_EQ(fake.calls(),
                  "GetApiVersion InitLib_Dyn RegisterOnEventBeginCallback_Dyn "
                  "RegisterOnEventEndCallback_Dyn ");
        EXPECT_THAT(std::string(fake.seam().configJson), HasSubstr("\"cereal_class_version\": 14"));
        TerminateLib();
        EXPECT_EQ(fake.calls(),
                  "GetApiVersion InitLib_Dyn RegisterOnEventBeginCallback_Dyn "
                  "RegisterOnEventEndCallback_Dyn TerminateLib UnregisterCallback(begin) "
                  "UnregisterCallback(end) ");
        messages.clear();
    }
}

TEST_F(PyxClientLib, MissingOrUnloadableLibrariesReportOneMessageAndOneStatus)
{
    const auto dir = std::filesystem::temp_directory_path() / ("pyx_client_lib_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "libbroken.so") << "not a library";
    struct Case {
        std::string path;
        Status result;
    };
    const Case cases[] = {
        {dir.string() + "/missing.dll", Status::Disabled},
        {dir.string() + "/broken.dll", Status::InitFailed},
        // A folder without the library.
        {dir.string(), Status::Disabled},
    };
    for (const auto& c : cases) {
        messages.clear();
        statuses.clear();
        EXPECT_EQ(init(c.path), c.result) << c.path;
        const std::string named = c.path == dir.string() ? c.path + "/pyx_monitor_client.dll" : c.path;
        EXPECT_EQ(messages, (std::vector<Message>{{2, "Unable to load PYX library=\"" + named + "\". Error:126"}}));
        EXPECT_EQ(statuses, (std::vector<std::pair<Status, Status>>{{Status::Disabled, Status::InitFailed}}));
        EXPECT_FALSE(RaiseAssertSync("ASSERT", {}));
    }
    std::filesystem::remove_all(dir);
}

TEST_F(PyxClientLib, AMissingEntryPointFailsTheLoad)
{
    const std::string dir = FAKE_PYX_PARTIAL_DIR;
    FakeLibrary fake(dir);
    EXPECT_EQ(init(dir), Status::InitFailed);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].severity, 3);
    EXPECT_THAT(messages[0].text, HasSubstr("Unable to load PYX library=\"" + dir +
                                            "/pyx_monitor_client.dll\"Error: Unable to locate function "
                                            "\"UnregisterCallback\". Error code: "));
    EXPECT_THAT(messages[0].text, HasSubstr("UnregisterCallback")); // the loader's own text follows
    EXPECT_EQ(statuses, (std::vector<std::pair<Status, Status>>{{Status::Disabled, Status::InitFailed}}));
    EXPECT_EQ(fake.calls(), "GetApiVersion ");
}

TEST_F(PyxClientLib, ASecondInitDoesNotReloadAndTerminateDropsSinksAndCallbacks)
{
    FakeLibrary fake(kFakeDir);
    fake.seam().initResult = Status::OutprocessEnabled;
    int begins = 0;
    RegisterOnEventBeginCallback(
        [&](EventType, const CustomData&, PostEventAction, const char*, uint64_t, CustomData&) { ++begins; });
    EXPECT_EQ(init(kFakeDir), Status::OutprocessEnabled);
    EXPECT_EQ(init(kFakeDir), Status::OutprocessEnabled);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(fake.calls(),
              "GetApiVersion InitLib_Dyn RegisterOnEventBeginCallback_Dyn "
              "RegisterOnEventEndCallback_Dyn InitLib_Dyn RegisterOnEventBeginCallback_Dyn "
              "RegisterOnEventEndCallback_Dyn ");
    CustomData kind, comment;
    fake.seam().begin(2, &kind, 3, "hash", 0x10, &comment);
    EXPECT_EQ(begins, 1);

    const auto message = fake.seam().message;
    const auto status = fake.seam().status;
    TerminateLib();
    EXPECT_TRUE(statuses.empty());
    message(1, u"after");
    status(Status::OutprocessEnabled, Status::Disabled);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(statuses.empty());

    init(kFakeDir);
    fake.seam().begin(2, &kind, 3, "hash", 0x10, &comment);
    EXPECT_EQ(begins, 1);
}

TEST_F(PyxClientLib, CallbacksGetConsecutiveIdsAndRunInIdOrder)
{
    std::vector<std::string> order;
    const uint64_t first =
        RegisterOnEventBeginCallback([&](EventType type, const CustomData& kind, PostEventAction action,
                                         const char* hash, uint64_t address, CustomData& comment) {
            order.push_back("begin1");
            EXPECT_EQ(type, EventType::Assert);
            EXPECT_EQ(std::string(kind.data, kind.size), "ALARM");
            EXPECT_EQ(action, PostEventAction::NotTerminate);
            EXPECT_STREQ(hash, "h");
            EXPECT_EQ(address, 0xFFFFFFFF00000000ull);
            comment.size = 1;
        });
    const uint64_t second = RegisterOnEventEndCallback(
        [&](EventType, const CustomData&, PostEventAction, const char*, uint64_t) { order.push_back("end"); });
    const uint64_t third = RegisterOnEventBeginCallback(
        [&](EventType, const CustomData&, PostEventAction, const char*, uint64_t, CustomData& comment) {
            order.push_back("begin2:" + std::to_string(comment.size));
        });
    EXPECT_GE(first, 1u);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, first + 2);

    FakeLibrary fake(kFakeDir);
    init(kFakeDir);
    char kindText[] = "ALARM";
    CustomData kind{kindText, 5, 6}, comment;
    fake.seam().begin(1, &kind, 0, "h", 0xFFFFFFFF00000000ull, &comment);
    fake.seam().end(1, &kind, 0, "h", 0xFFFFFFFF00000000ull);
    EXPECT_EQ(order, (std::vector<std::string>{"begin1", "begin2:1", "end"}));
}

TEST_F(PyxClientLib, RaiseAssertSyncOnlyWhileLoaded)
{
    AssertInfo info;
    info.message = "text";
    info.line = 12;
    EXPECT_FALSE(RaiseAssertSync("ASSERT", info));
    FakeLibrary fake(kFakeDir);
    init(kFakeDir);
    EXPECT_TRUE(RaiseAssertSync("ALARM", info));
    EXPECT_STREQ(fake.seam().lastKind, "ALARM");
    EXPECT_STREQ(fake.seam().lastMessage, "text");
    EXPECT_EQ(fake.seam().lastLine, 12);
    fake.seam().raiseResult = 0;
    EXPECT_FALSE(RaiseAssertSync("ALARM", info));
    TerminateLib();
    EXPECT_FALSE(RaiseAssertSync("ALARM", info));
    EXPECT_THAT(fake.calls(), Not(HasSubstr("RaiseAssertSync TerminateLib UnregisterCallback(begin) "
                                            "UnregisterCallback(end) RaiseAssertSync")));
}

int32_t exitWithCode(OV::ExceptionPointers* pointers)
{
    ::_exit(pointers->record->code == 0xAB067 ? 67 : 1);
}

TEST_F(PyxClientLib, AbortReachesTheFilterInForceWhileLoaded)
{
    struct sigaction before {};
    ::sigaction(SIGABRT, nullptr, &before);
    EXPECT_EXIT(
        {
            init(kFakeDir);
            OV::setTopLevelExceptionFilter(&exitWithCode);
            std::abort();
        },
        ::testing::ExitedWithCode(67), "");
    init(kFakeDir);
    struct sigaction during {};
    ::sigaction(SIGABRT, nullptr, &during);
    EXPECT_NE(during.sa_sigaction, before.sa_sigaction);
    TerminateLib();
    struct sigaction after {};
    ::sigaction(SIGABRT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

PyxMonitor::FakeSeam* terminatedSeam = nullptr;

int32_t exitIfTerminationReported(OV::ExceptionPointers*)
{
    const bool reported = std::string(terminatedSeam->calls).find("ReportTermination") != std::string::npos;
    ::_exit(reported ? 68 : 1);
}

TEST_F(PyxClientLib, TerminateIsReportedToTheLibrary)
{
    EXPECT_EXIT(
        {
            FakeLibrary* fake = new FakeLibrary(kFakeDir); // kept loaded until the end
            terminatedSeam = &fake->seam();
            init(kFakeDir);
            OV::setTopLevelExceptionFilter(&exitIfTerminationReported);
            std::terminate();
        },
        ::testing::ExitedWithCode(68), "");
}

// In a child: the engine's fatal path ends with abort() on an unattended
// machine; with the library loaded that abort must end the process, not
// start a second report.
[[noreturn]] void raiseFatalErrorWithTheLibraryLoaded(const std::filesystem::path& dir)
{
    ::setenv("OV_UNATTENDED_MACHINE", "TRUE", 1);
    CriticalErrorHelper::setCrashFolder((dir / "crashes/").string());
    CriticalErrorHelper::dumpLevel = 0;
    const std::u16string path(kFakeDir.begin(), kFakeDir.end());
    InitLib(Configuration{}, {}, {}, 0, path.c_str());
    CRITICAL_MSG("boom\n");
}

TEST_F(PyxClientLib, TheFatalPathsOwnAbortEndsTheProcess)
{
    const auto dir = std::filesystem::temp_directory_path() / ("pyx_fatal_" + std::to_string(::getpid()));
    EXPECT_EXIT(raiseFatalErrorWithTheLibraryLoaded(dir), ::testing::KilledBySignal(SIGABRT), "boom");
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "crashes"))
        files += entry.path().extension() == ".crash" ? 1 : 0;
    EXPECT_EQ(files, 1u);
    std::filesystem::remove_all(dir);
}

TEST(PyxClientLibStatus, NamesInLogTexts)
{
    EXPECT_STREQ(statusName(Status::OutprocessInitializationAttemptFailed), "OutprocessInitializationAttemptFailed");
    EXPECT_STREQ(statusName(Status::Disabled), "Disabled");
    EXPECT_STREQ(statusName(static_cast<Status>(3)), "");
    EXPECT_STREQ(statusName(static_cast<Status>(99)), "");
}

} // namespace
} // namespace PYX
