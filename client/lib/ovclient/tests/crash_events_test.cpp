#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cstdmf/crash_report.h"
#include "cstdmf/error_message.h"
#include "fake_library.h"
#include "ovclient/crash_report_client.h"
#include "pyx_watchdog_integration/watchdog_integration.h"
#include "resmgr/binary_block.h"
#include "resmgr/xml_section.h"

namespace PYX::Client {
namespace {

using ::testing::HasSubstr;

class CrashEvents : public ::testing::Test {
protected:
    CrashEvents() : dir(std::filesystem::temp_directory_path() / ("crash_events_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir);
    }
    ~CrashEvents() override { std::filesystem::remove_all(dir); }

    // The ".crash" files the child left.
    std::vector<std::string> crashFiles()
    {
        std::vector<std::string> texts;
        if (!std::filesystem::exists(dir / "crashes"))
            return texts;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "crashes"))
            if (entry.path().extension() == ".crash") {
                std::ifstream in(entry.path());
                std::stringstream text;
                text << in.rdbuf();
                texts.push_back(text.str());
            }
        return texts;
    }

    void prepareChild()
    {
        ::setenv("OV_UNATTENDED_MACHINE", "TRUE", 1);
        CriticalErrorHelper::setCrashFolder((dir / "crashes/").string());
        CriticalErrorHelper::dumpLevel = 0;
        std::strcpy(PyxWatchdogIntegration::crashText, "boom\n");
    }

    std::filesystem::path dir;
};

TEST_F(CrashEvents, ACrashWritesOneCrashFileAndTheEndFinishesThroughTheEngine)
{
    const auto child = [&] {
        prepareChild();
        setCustomData("nickname", "Bob");
        CustomData comment;
        eventBeginHandler(EventType::Crash, CustomData{}, PostEventAction::NotTerminate, "h4sh", 0xFFFFFFFF0000ABCDull,
                          comment);
        if (CriticalErrorHelper::saveCrashInfoEnabled.load() ||
            std::string(comment.data, comment.size) != "nickname:Bob")
            ::_exit(3);
        PyxWatchdogIntegration::eventEndHandler(EventType::Crash, CustomData{}, PostEventAction::NotTerminate, "h4sh",
                                                0xFFFFFFFF0000ABCDull);
    };
    EXPECT_EXIT(child(), ::testing::KilledBySignal(SIGABRT), "Hash: h4sh");
    const auto files = crashFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_THAT(files[0], HasSubstr("Message:\nboom\n\nHash: h4sh\nEIP: 0xFFFFFFFF0000ABCD\n\n"));
    EXPECT_THAT(files[0], HasSubstr("\r\n\r\nSystem info:\r\nAPPLICATION = "));
}

TEST_F(CrashEvents, AnAlarmWritesNoFile)
{
    const auto child = [&] {
        prepareChild();
        char kindText[] = "ALARM";
        CustomData comment;
        eventBeginHandler(EventType::Assert, CustomData{kindText, 5, 6}, PostEventAction::NotTerminate, "", 0, comment);
        ::_exit(CriticalErrorHelper::saveCrashInfoEnabled.load() ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(crashFiles().empty());
}

DataSectionPtr reportingConfig()
{
    const std::string xml = "<root><crashes><reportScriptExceptions>true</reportScriptExceptions></crashes></root>";
    return XMLSection::createFromBinary("resources.xml", BinaryPtr(new BinaryBlock(xml.data(), xml.size())));
}

TEST(ScriptExceptionReports, EachDistinctExceptionRaisesOneAlarm)
{
    const std::string fakeDir = FAKE_PYX_DIR;
    PYX::testing::FakeLibrary fake(fakeDir);
    const std::u16string path(fakeDir.begin(), fakeDir.end());
    init(reportingConfig(), "/logs/", path.c_str());
    const auto hook = ErrorMessageHelper::scriptExceptionCallback.load();
    ASSERT_NE(hook, nullptr);
    static constexpr ErrorMessageHelper site{"Script", "f", "s.py", 4};
    hook(site, "Python", "ValueError: x", "Traceback");
    EXPECT_STREQ(fake.seam().lastKind, "ALARM");
    EXPECT_STREQ(fake.seam().lastMessage, "ValueError: x");
    EXPECT_EQ(fake.seam().lastCommentCapacity, 11 + 9 + 8192);
    hook(site, "Python", "ValueError: x", "Traceback");
    hook(site, "Python", "ValueError: x", "Traceback 2");
    // A trace too long for a 16-bit comment is cut to fit.
    const std::string longTrace(70000, 't');
    hook(site, "Python", "ValueError: x", longTrace.c_str());
    EXPECT_EQ(fake.seam().lastCommentCapacity, 65535);
    std::string calls = fake.calls();
    size_t raised = 0;
    for (size_t at = calls.find("RaiseAssertSync"); at != std::string::npos; at = calls.find("RaiseAssertSync", at + 1))
        ++raised;
    EXPECT_EQ(raised, 3u);
    fini();
    EXPECT_EQ(ErrorMessageHelper::scriptExceptionCallback.load(), nullptr);
}

TEST(CrashEventSettings, ADumpLevelFromTheEnvironmentNotifiesWithAPopup)
{
    const std::string fakeDir = FAKE_PYX_DIR;
    const std::u16string path(fakeDir.begin(), fakeDir.end());
    struct Case {
        const char* level;
        const char* action;
    };
    const Case cases[] = {{"2", "notify_user_with_popup"}, {"two", "ask_user_for_restart_or_terminate"}};
    for (const auto& c : cases) {
        PYX::testing::FakeLibrary fake(fakeDir);
        ::setenv("VEMO_CRASH_DUMP_LEVEL", c.level, 1);
        init(reportingConfig(), "/logs/", path.c_str());
        ::unsetenv("VEMO_CRASH_DUMP_LEVEL");
        const std::string json = fake.seam().configJson;
        const auto crash = json.find("\"event_type\": \"crash\"");
        ASSERT_NE(crash, std::string::npos);
        EXPECT_NE(json.find(std::string("\"action\": \"") + c.action + "\"", crash), std::string::npos) << c.level;
        fini();
    }
}

} // namespace
} // namespace PYX::Client
