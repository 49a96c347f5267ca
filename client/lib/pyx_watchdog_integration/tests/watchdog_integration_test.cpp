#include "pyx_watchdog_integration/watchdog_integration.h"

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cstdmf/crash_handler.h"
#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "cstdmf/tests/capture_sink.h"
#include "fake_library.h"

namespace PyxWatchdogIntegration {
namespace {

using PYX::ClientLibStatus;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Status = PYX::ClientLibStatus;
using PYX::testing::FakeLibrary;

const std::string kFakeDir = FAKE_PYX_DIR;

class Watchdog : public ::testing::Test {
protected:
    void SetUp() override
    {
        Logging::appLogger().setLevel(Logging::Level::Trace);
        Logging::appLogger().addSink(sink, Logging::Level::Trace);
    }
    void TearDown() override
    {
        PYX::TerminateLib();
        restoreEngineHandling();
        Logging::appLogger().removeSink(sink);
    }

    // "LEVEL category: text" of every record.
    std::vector<std::string> logged()
    {
        std::vector<std::string> out;
        for (const auto& r : sink->records())
            out.push_back(std::string(Logging::levelName(r.level)) + " " + r.category + ": " + r.text);
        return out;
    }

    void start(const std::u16string& path)
    {
        PYX::Configuration config;
        init(config, makeDefaultEventSettings(config, {}, {}), {}, {}, path.c_str());
    }

    std::shared_ptr<Logging::testing::CaptureSink> sink = std::make_shared<Logging::testing::CaptureSink>();
};

TEST_F(Watchdog, DumpLevelsAndPostEventActions)
{
    struct Case {
        int32_t level;
        const char16_t* url;
        PYX::DumpType dump;
        uint32_t timeout;
    };
    const Case cases[] = {
        {0, u"", PYX::DumpType::None, 15000},       {1, u"", PYX::DumpType::Microdump, 15000},
        {2, u"x", PYX::DumpType::Fulldump, 15000},  {2, u"", PYX::DumpType::Fulldump, 0},
        {-1, u"", PYX::DumpType::Microdump, 15000}, {7, u"", PYX::DumpType::Microdump, 15000},
    };
    for (const auto& c : cases) {
        PYX::Configuration config;
        config.server_connection.server_url = c.url;
        CrashSettings settings;
        settings.crashDumpLevel = c.level;
        const auto event = makeDefaultEventSettings(config, settings, {{u"python_log", {1, 0, 0}}});
        EXPECT_EQ(event.dump.dump_type, c.dump) << c.level;
        EXPECT_EQ(event.dump.timeout_ms, c.timeout) << c.level;
        EXPECT_EQ(event.files.size(), 1u);
        EXPECT_TRUE(event.include_monitor_logs && event.include_dx_diag && !event.include_config);
        EXPECT_EQ(event.post_event_policy.action, PYX::PostEventAction::AskUserForRestartOrTerminate);
    }
    EXPECT_THAT(logged(), IsEmpty());

    CrashSettings settings;
    settings.postEventAction = 8;
    EXPECT_EQ(makeDefaultEventSettings({}, settings, {}).post_event_policy.action,
              PYX::PostEventAction::AskUserForRestartOrTerminate);
    settings.postEventAction = 256 + 1;
    EXPECT_EQ(makeDefaultEventSettings({}, settings, {}).post_event_policy.action, PYX::PostEventAction::Terminate);
    settings.dumpLevelFromEnvironment = true;
    settings.postEventAction = 8;
    EXPECT_EQ(makeDefaultEventSettings({}, settings, {}).post_event_policy.action,
              PYX::PostEventAction::NotifyUserWithPopup);
    EXPECT_EQ(logged(), (std::vector<std::string>{"INFO PYX: Unknown post event action 8. Using default value: 3\n"}));
}

TEST_F(Watchdog, AMissingLibraryFailsAtOnceAndKeepsTheEngineHandling)
{
    start(u"/nonexistent/folder/pyx_monitor_client.dll");
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            "WARNING PYX monitor: Unable to load PYX library=\"/nonexistent/folder/"
                            "pyx_monitor_client.dll\". Error:126\n",
                            "INFO PYX: Client lib status changed from Disabled to InitFailed\n",
                            "ERROR PYX: Library initialization failed!\n",
                        }));
    EXPECT_EQ(ErrorMessageHelper::criticalCallback.load(), nullptr);
    EXPECT_EQ(OV::setTopLevelExceptionFilter(nullptr), &OV::engineExceptionFilter);
}

TEST_F(Watchdog, AnInProcessLibraryIsWaitedForAndTakesNothingOver)
{
    FakeLibrary fake(kFakeDir);
    fake.seam().initResult = Status::InprocessEnabled;
    start(std::u16string(kFakeDir.begin(), kFakeDir.end()));
    EXPECT_THAT(logged().back(), "WARNING PYX: PYX initialisation took more than 500ms, wait stopped\n");
    EXPECT_EQ(ErrorMessageHelper::criticalCallback.load(), nullptr);
    // The events the monitor was given: "ASSERT", then the crash.
    const std::string json = fake.seam().configJson;
    const auto assertEvent = json.find("\"assert_type\": \"ASSERT\"");
    const auto crashEvent = json.find("\"event_type\": \"crash\"");
    EXPECT_NE(assertEvent, std::string::npos);
    EXPECT_LT(assertEvent, crashEvent);
    EXPECT_NE(crashEvent, std::string::npos);
}

TEST_F(Watchdog, TheMonitorTakesOverAndGivesBackWhenItDies)
{
    FakeLibrary fake(kFakeDir);
    fake.seam().statusOnInit = true;
    start(std::u16string(kFakeDir.begin(), kFakeDir.end()));
    EXPECT_THAT(logged(), ::testing::Contains("INFO PYX: Making PYX current error handler\n"));
    EXPECT_THAT(logged(), ::testing::Not(::testing::Contains(HasSubstr("took more than"))));
    EXPECT_NE(ErrorMessageHelper::criticalCallback.load(), nullptr);
    EXPECT_NE(ErrorMessageHelper::alarmCallback.load(), nullptr);
    // The client's filter is in force (and stays so when set again).
    EXPECT_EQ(OV::setTopLevelExceptionFilter(&topLevelExceptionFilter), &topLevelExceptionFilter);

    // An alarm goes to the monitor with an empty 8192-byte comment.
    ALARM_MSG("alarm %d", 1);
    EXPECT_STREQ(fake.seam().lastKind, "ALARM");
    EXPECT_STREQ(fake.seam().lastMessage, "alarm 1");
    EXPECT_EQ(fake.seam().lastCommentCapacity, 8192);

    fake.seam().status(Status::OutprocessEnabled, Status::OutprocessInitializationAttemptFailed);
    EXPECT_EQ(logged().back(), "ERROR PYX: Monitor crashed or was killed, setting default error handler\n");
    EXPECT_EQ(ErrorMessageHelper::criticalCallback.load(), nullptr);
    EXPECT_EQ(ErrorMessageHelper::alarmCallback.load(), nullptr);
    EXPECT_EQ(OV::setTopLevelExceptionFilter(nullptr), &OV::engineExceptionFilter);
}

TEST_F(Watchdog, MonitorMessagesAreLoggedByTheirSeverity)
{
    onMonitorMessage(9, u"odd");
    onMonitorMessage(2, u"warn");
    // 1022 bytes and a two-byte character: cut before the character.
    const std::u16string longText = std::u16string(1022, u'a') + u"\u00E9";
    onMonitorMessage(0, longText.c_str());
    const auto records = sink->records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(logged()[0], "INFO PYX: Unknown message severity 9\n");
    EXPECT_EQ(logged()[1], "TRACE PYX monitor: odd\n");
    EXPECT_EQ(logged()[2], "WARNING PYX monitor: warn\n");
    EXPECT_EQ(records[3].level, Logging::Level::Debug);
    EXPECT_EQ(records[3].text, std::string(1022, 'a') + "\n");
    EXPECT_EQ(records[1].functionName, "");
}

// In a child process: the hook suspends every other thread.
[[noreturn]] void raiseLongCriticalMessage()
{
    const std::string text(40000, 'x');
    static constexpr ErrorMessageHelper site{"CRITICAL_MSG", "f", "file.cpp", 3};
    const bool raised = onCriticalMessage(site, text.c_str());
    ::_exit(!raised && std::strlen(crashText) == kCrashTextSize - 1 ? 0 : 1);
}

TEST_F(Watchdog, ACriticalMessageIsCutToTheCrashTextAndRaisedAsAnAssert)
{
    EXPECT_STREQ(crashText, "Unhandled exception\n");
    EXPECT_EXIT(raiseLongCriticalMessage(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace PyxWatchdogIntegration
