#include "ovclient/crash_report_client.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "cstdmf/tests/capture_sink.h"
#include "resmgr/binary_block.h"
#include "resmgr/xml_section.h"

namespace PYX::Client {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

DataSectionPtr engineConfig(const std::string& crashes)
{
    const std::string xml = "<root>" + crashes + "</root>";
    return XMLSection::createFromBinary("resources.xml", BinaryPtr(new BinaryBlock(xml.data(), xml.size())));
}

class CrashReportClient : public ::testing::Test {
protected:
    void SetUp() override { Logging::appLogger().addSink(sink, Logging::Level::Trace); }
    void TearDown() override
    {
        fini();
        Logging::appLogger().removeSink(sink);
    }

    // The crash-report client's own records.
    std::vector<std::string> logged()
    {
        std::vector<std::string> out;
        for (const auto& r : sink->records())
            if (r.category.rfind("PYX", 0) == 0)
                out.push_back(std::string(Logging::levelName(r.level)) + " " + r.category + ": " + r.text);
        return out;
    }

    std::shared_ptr<Logging::testing::CaptureSink> sink = std::make_shared<Logging::testing::CaptureSink>();
};

TEST_F(CrashReportClient, SettingsWithoutCrashEntries)
{
    FileRules rules;
    const Configuration config = makeConfiguration(engineConfig(""), "/logs/", rules);
    EXPECT_EQ(config.client_information.app_id, u"vemo");
    ASSERT_EQ(config.client_information.custom_client_data.size(), 1u);
    EXPECT_EQ(config.client_information.custom_client_data[0].first, u"environment");
    EXPECT_EQ(config.client_information.custom_client_data[0].second, u"production");
    EXPECT_EQ(config.processing_mode, ProcessingMode::OutprocessPrivateOnly);
    EXPECT_EQ(config.monitor_logs_folder_path, u"/logs/");
    EXPECT_EQ(config.monitor_logs_restrictions.max_files_count, 1u);
    ASSERT_EQ(config.events.size(), 2u);
    EXPECT_EQ(config.events[0].assert_type, u"ALARM");
    EXPECT_EQ(config.events[0].files.size(), 8u);
    EXPECT_TRUE(config.events[0].include_dx_diag);
    EXPECT_EQ(config.events[0].dump.dump_type, DumpType::None);
    EXPECT_EQ(config.events[1].assert_type, u"COLLECT");
    EXPECT_EQ(config.events[1].files.size(), 1u);
    EXPECT_FALSE(config.events[1].include_dx_diag);

    struct Artifact {
        const char16_t* name;
        const char16_t* mask;
        uint32_t count;
    };
    const Artifact artifacts[] = {
        {u"python_log", u"python.*\\.log", 1},
        {u"preferences", u"preferences\\.xml(\\.bak)?", 2},
        {u"user_preferences", u"user_preferences\\.xml", 1},
        {u"currentrealm", u"currentrealm\\.txt(\\.bak)?", 2},
        {u"crash_info", u".*\\.crash", 1},
        {u"cef logs", u"debug\\.log", 1},
        {u"rv_player_errors", u"rv_player_errors\\.log", 1},
        {u"mods_preferences", u"temp\\.vemoreplay|tempArenaInfo\\.json", 2},
    };
    ASSERT_EQ(config.artifacts_definitions.file_artifacts.size(), 8u);
    for (const auto& a : artifacts) {
        EXPECT_EQ(config.artifacts_definitions.file_artifacts.at(a.name).filename_mask, a.mask);
        EXPECT_EQ(rules.at(a.name).max_files_count, a.count);
    }
    EXPECT_EQ(config.artifacts_definitions.file_artifacts.at(u"python_log").directory, u"/logs/");
    const std::u16string crashes = config.artifacts_definitions.file_artifacts.at(u"crash_info").directory;
    EXPECT_EQ(crashes.substr(crashes.size() - 9), u"/crashes/");
    EXPECT_EQ(config.question_restart_or_terminate_dialog.yes_button_text, u"Restart");
    EXPECT_EQ(config.notification_popup.demonstration_timeout_seconds, 5u);
    EXPECT_THAT(logged(), ::testing::IsEmpty());
}

TEST_F(CrashReportClient, MonitorModesAndVersionText)
{
    FileRules rules;
    EXPECT_EQ(makeConfiguration(engineConfig("<crashes><pyx><outprocessMonitorMode>7</outprocessMonitorMode></pyx>"
                                             "</crashes>"),
                                "", rules)
                  .processing_mode,
              ProcessingMode::OutprocessPrivateOnly);
    EXPECT_EQ(logged(), std::vector<std::string>{"INFO PYX: Unknown monitor mode 7. Using default value: 1\n"});
    EXPECT_EQ(makeConfiguration(engineConfig("<crashes><pyx><outprocessMonitorMode>256</outprocessMonitorMode>"
                                             "</pyx></crashes>"),
                                "", rules)
                  .processing_mode,
              ProcessingMode::Inprocess);
    EXPECT_EQ(makeVersionText("1, 2, 3, 4"), u"1.2.3.4");
    EXPECT_EQ(makeVersionText("0,12, 5,0"), u"0.12.5.0");
}

TEST_F(CrashReportClient, DisabledOrWithoutConfigurationNothingStarts)
{
    init(nullptr, "/logs/");
    EXPECT_FALSE(started());
    init(engineConfig("<crashes><pyx><disable>true</disable></pyx></crashes>"), "/logs/");
    EXPECT_FALSE(started());
    EXPECT_THAT(logged(), ::testing::IsEmpty());
}

TEST_F(CrashReportClient, StartsWithoutALibraryAndFiniGivesEverythingBack)
{
    init(engineConfig(""), "/logs/", u"/nonexistent/pyx");
    EXPECT_TRUE(started());
    EXPECT_THAT(logged(),
                ElementsAre("WARNING PYX monitor: Unable to load PYX library=\"/nonexistent/pyx\". Error:126\n",
                            "INFO PYX: Client lib status changed from Disabled to InitFailed\n",
                            "ERROR PYX: Library initialization failed!\n"));
    EXPECT_NE(ErrorMessageHelper::scriptExceptionCallback.load(), nullptr);
    setCustomData("nickname", "Bob");
    fini();
    EXPECT_FALSE(started());
    EXPECT_EQ(ErrorMessageHelper::scriptExceptionCallback.load(), nullptr);
    EXPECT_TRUE(customData().empty());
}

TEST_F(CrashReportClient, CommentsCarryTheCustomData)
{
    setRealmInfo("ru", "eu", "id");
    customData();
    fini(); // without a start-up: only clears
    EXPECT_TRUE(customData().empty());

    setCustomData("accountRealm", "eu");
    setCustomData("nickname", "Bob");
    char kindText[] = "ALARM";
    CustomData kind{kindText, 5, 6};
    CustomData comment;
    eventBeginHandler(EventType::Assert, kind, PostEventAction::NotTerminate, "", 0, comment);
    ASSERT_NE(comment.data, nullptr);
    EXPECT_EQ(std::string(comment.data, comment.size), "accountRealm:eu;nickname:Bob");
    EXPECT_EQ(comment.capacity, 8192);

    // A script exception's comment gets ";" and the data behind its trace.
    char buffer[64] = "stacktrace:T";
    CustomData traced{buffer, 12, sizeof(buffer)};
    eventBeginHandler(EventType::Assert, kind, PostEventAction::NotTerminate, "", 0, traced);
    EXPECT_EQ(std::string(traced.data, traced.size), "stacktrace:T;accountRealm:eu;nickname:Bob");

    // Pieces that do not fit are left out, shorter ones still go in.
    char small[20] = {};
    CustomData tight{small, 0, sizeof(small)};
    appendCustomData(tight);
    // "nickname" and then "Bob" would reach the capacity; the ":" between fits.
    EXPECT_EQ(std::string(tight.data, tight.size), "accountRealm:eu;:");

    // Other events keep the comment as it came.
    CustomData other;
    eventBeginHandler(EventType::AppFreeze, CustomData{}, PostEventAction::NotTerminate, "", 0, other);
    EXPECT_EQ(other.size, 0);
}

TEST_F(CrashReportClient, LogCollectionHappensOnceAndALongIdLeavesTheCommentEmpty)
{
    collectClientLogs(std::string(9000, 'x'));
    collectClientLogs("second");
    char kindText[] = "COLLECT";
    CustomData kind{kindText, 7, 8};
    CustomData comment;
    eventBeginHandler(EventType::Assert, kind, PostEventAction::NotTerminate, "", 0, comment);
    EXPECT_EQ(comment.size, 0);
}

TEST(CrashReportClientKeys, ScriptExceptionKeys)
{
    EXPECT_EQ(scriptExceptionKey("Python", "ValueError: x", "Traceback"), 0x9F4BABF6638C12CDull);
    EXPECT_NE(scriptExceptionKey("Python", "ValueError: x", "Traceback 2"), 0x9F4BABF6638C12CDull);
}

} // namespace
} // namespace PYX::Client
