#include "pyx_watchdog_integration/pyx_configuration.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace PYX {
namespace {

// The whole document of a default record, written out by hand.
constexpr const char* kDefaultDocument = R"({
    "config": {
        "cereal_class_version": 14,
        "client_information": {
            "app_id": "",
            "app_version": "",
            "long_descr": "",
            "client_executable": "",
            "restart_arguments": [],
            "custom_client_data": [],
            "build_commit_hash": ""
        },
        "server_connection": {
            "server_url": ""
        },
        "reports_working_folder": "",
        "artifacts_definitions": {
            "file_artifacts": {}
        },
        "events": [],
        "monitor_logs_restrictions": {
            "max_files_count": 0,
            "max_files_size_kb": 0,
            "modified_less_than_days": 0
        },
        "cleanup_policy": {
            "max_size_kb": 0,
            "max_age_days": 30,
            "max_count": 10
        },
        "upload_consent_rules_definition": {
            "report_archive_size_threshold_kb": 0,
            "consent_dialog": {
                "content": {
                    "caption": "",
                    "header": "",
                    "description": "",
                    "helpLinkText": "",
                    "helpLinkUrl": ""
                },
                "yes_button_text": "",
                "no_button_text": "",
                "default_button": "no",
                "auto_default_timeout_seconds": 15
            }
        },
        "question_restart_or_terminate_dialog": {
            "content": {
                "caption": "",
                "header": "",
                "description": "",
                "helpLinkText": "",
                "helpLinkUrl": ""
            },
            "yes_button_text": "",
            "no_button_text": "",
            "default_button": "yes",
            "auto_default_timeout_seconds": 0
        },
        "notification_terminate_dialog": {
            "content": {
                "caption": "",
                "header": "",
                "description": "",
                "helpLinkText": "",
                "helpLinkUrl": ""
            },
            "ok_button_text": ""
        },
        "notification_dialog": {
            "content": {
                "caption": "",
                "header": "",
                "description": "",
                "helpLinkText": "",
                "helpLinkUrl": ""
            },
            "ok_button_text": ""
        },
        "notification_and_terminate_popup": {
            "title": "",
            "description": "",
            "demonstration_timeout_seconds": 2
        },
        "notification_popup": {
            "title": "",
            "description": "",
            "demonstration_timeout_seconds": 2
        },
        "dump_generation_progress_settings": {
            "dump_progress_dialog_content": {
                "caption": "",
                "header": "",
                "description": "",
                "cancel_message": ""
            },
            "show_progress_starting_from_dump": "none"
        },
        "enable_ui_freeze_detection": false,
        "create_session_files": false,
        "monitor_self_crash_handling": {
            "enable": true,
            "reports_folder": "",
            "server_url": ""
        },
        "monitor_logs_folder_path": "",
        "monitor_plugins": [],
        "recurring_events_settings": {
            "timeout_threshold_ms": 2000,
            "register_on_server": true
        },
        "monitor_dir_path": "",
        "collect_personal_data": true,
        "anticheat_enabled": false,
        "keep_last_processed_reports": false,
        "processing_mode": "outprocess_private_or_shared",
        "monitor_log_files_max_count": 5,
        "abnormal_termination_handling": {
            "handle_abnormal_termination": false,
            "exit_codes_exception_intervals": []
        }
    }
})";

std::string toJson(const Configuration& config)
{
    std::string json;
    std::u16string error;
    EXPECT_TRUE(configurationToJson(config, json, error));
    EXPECT_EQ(error, u"");
    return json;
}

// The text between `from` and the next occurrence of `to` (inclusive).
std::string slice(const std::string& json, const std::string& from, const std::string& to)
{
    const auto start = json.find(from);
    if (start == std::string::npos)
        return "<" + from + " missing>";
    return json.substr(start, json.find(to, start) + to.size() - start);
}

TEST(PyxConfigurationJson, DefaultRecordGivesTheWholeDocument)
{
    EXPECT_EQ(toJson(Configuration{}), kDefaultDocument);
}

TEST(PyxConfigurationJson, EventSettingsInTheirWrittenOrderWithFilesSortedByKey)
{
    Configuration config;
    EventSettings event;
    event.event_type = EventType::Crash;
    event.assert_type = u"ASSERT";
    event.callstack_hash = "a\"b\n\xC3\xA9";
    event.dump.dump_type = static_cast<DumpType>(7);
    event.files[u"python_log"] = {1, 0, 0};
    event.files[u"cef logs"] = {2, 3, 4};
    config.events.push_back(event);
    EXPECT_EQ(slice(toJson(config), "\"events\"", "],"), R"("events": [
            {
                "include_config": false,
                "event_type": "crash",
                "callstack_hash": "a\"b\n)"
                                                         "\xC3\xA9"
                                                         R"(",
                "assert_type": "ASSERT",
                "post_event_policy": {
                    "action": "not_terminate",
                    "termination_exit_code": 1,
                    "max_sequential_restart_count": 5,
                    "sequential_restart_detection_threshold_seconds": 20
                },
                "include_monitor_logs": false,
                "include_dx_diag": false,
                "dump": {
                    "dump_type": "",
                    "timeout_ms": 5000
                },
                "files": {
                    "cef logs": {
                        "max_files_count": 2,
                        "max_files_size_kb": 3,
                        "modified_less_than_days": 4
                    },
                    "python_log": {
                        "max_files_count": 1,
                        "max_files_size_kb": 0,
                        "modified_less_than_days": 0
                    }
                }
            }
        ],)");
}

TEST(PyxConfigurationJson, MapKeysSortByUtf16UnitsAndCustomDataKeepsItsOrder)
{
    Configuration config;
    // U+FF21 sorts after U+10000 in code points but before it in UTF-16 units.
    config.artifacts_definitions.file_artifacts[u"\U00010000"] = {u"d", u".*", false};
    config.artifacts_definitions.file_artifacts[u"\uFF21"] = {u"e", u"x", true};
    config.artifacts_definitions.file_artifacts[u"a"] = {u"f", u"y", false};
    config.client_information.custom_client_data = {{u"z", u"1"}, {u"a", u"2"}};
    const std::string json = toJson(config);
    const std::string artifacts = slice(json, "\"file_artifacts\"", "\n            }\n        },");
    const auto a = artifacts.find("\"a\"");
    const auto fullwidth = artifacts.find("\"\xEF\xBC\xA1\"");
    const auto supplementary = artifacts.find("\"\xF0\x90\x80\x80\"");
    ASSERT_NE(supplementary, std::string::npos) << artifacts;
    EXPECT_LT(a, supplementary);
    EXPECT_LT(supplementary, fullwidth);
    EXPECT_NE(artifacts.find(R"("directory": "e",
                    "filename_mask": "x",
                    "recursive_lookup": true)"),
              std::string::npos)
        << artifacts;
    EXPECT_EQ(slice(json, "\"custom_client_data\"", "],"), R"("custom_client_data": [
                {
                    "key": "z",
                    "value": "1"
                },
                {
                    "key": "a",
                    "value": "2"
                }
            ],)");
}

TEST(PyxConfigurationJson, WideTextsBecomeUtf8OrTheInvalidMarker)
{
    struct Case {
        std::u16string text;
        std::string written;
    };
    const Case cases[] = {
        {u"plain", "\"plain\""},
        {u"\U0001F600", "\"\xF0\x9F\x98\x80\""},
        {u"caf\u00E9", "\"caf\xC3\xA9\""},
        {std::u16string(u"a") + char16_t(0xD800) + u"b", "\"(invalid string)\""},
        {std::u16string(1, char16_t(0xDC00)), "\"(invalid string)\""},
        {u"say \"hi\"\n", R"("say \"hi\"\n")"},
    };
    for (const auto& c : cases) {
        Configuration config;
        config.client_information.app_id = c.text;
        EXPECT_EQ(slice(toJson(config), "\"app_id\"", ",\n"), "\"app_id\": " + c.written + ",\n") << c.written;
    }
}

TEST(PyxConfigurationJson, ListsPluginsAndIntervals)
{
    Configuration config;
    config.client_information.restart_arguments = {u"-a", u"b"};
    config.monitor_plugins.push_back({u"p", {{u"k", u"v"}}});
    config.abnormal_termination_handling.exit_codes_exception_intervals = {{1, 18446744073709551615ull}};
    const std::string json = toJson(config);
    EXPECT_EQ(slice(json, "\"restart_arguments\"", "],"), R"("restart_arguments": [
                "-a",
                "b"
            ],)");
    EXPECT_EQ(slice(json, "\"monitor_plugins\"", "\n        ],"), R"("monitor_plugins": [
            {
                "tuple_element0": "p",
                "tuple_element1": [
                    {
                        "tuple_element0": "k",
                        "tuple_element1": "v"
                    }
                ]
            }
        ],)");
    EXPECT_EQ(slice(json, "\"exit_codes_exception_intervals\"", "\n            ]"),
              R"("exit_codes_exception_intervals": [
                [
                    1,
                    18446744073709551615
                ]
            ])");
}

TEST(PyxConfigurationJson, EnumerationNamesAndUnnamedValues)
{
    EXPECT_STREQ(toString(ProcessingMode::Oneprocess), "oneprocess");
    EXPECT_STREQ(toString(static_cast<ProcessingMode>(7)), "");
    EXPECT_STREQ(toString(DumpType::Microdump), "microdump");
    EXPECT_STREQ(toString(PostEventAction::NotifyUserWithPopup), "notify_user_with_popup");
    EXPECT_STREQ(toString(static_cast<PostEventAction>(8)), "");
    EXPECT_STREQ(toString(EventType::AbnormalTermination), "abnormal_termination");
    EXPECT_STREQ(toString(static_cast<DialogButton>(0)), "");
    EXPECT_STREQ(toString(DialogButton::No), "no");
    EXPECT_STREQ(toString(static_cast<DialogButton>(3)), "");
}

TEST(PyxConfigurationJson, AFailingWriterLeavesTheTextAndNamesTheError)
{
    std::string json = "kept";
    std::u16string error;
    EXPECT_FALSE(
        serializeToJson([]() -> std::string { throw std::runtime_error("broken \xE9"); }, json, u"config", error));
    EXPECT_EQ(json, "kept");
    EXPECT_EQ(error, u"Unable to serializeconfigdata to JSON. Error: broken \u00E9");
}

} // namespace
} // namespace PYX
