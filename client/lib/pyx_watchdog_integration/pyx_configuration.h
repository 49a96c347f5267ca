#pragma once

// The configuration the client hands the crash monitor when it starts it,
// and its JSON form (the monitor's client library is the only reader).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace PYX {

enum class EventType : uint8_t { Unspecified = 0, Assert = 1, Crash = 2, AppFreeze = 3, AbnormalTermination = 4 };

enum class PostEventAction : uint8_t {
    NotTerminate = 0,
    Terminate = 1,
    Restart = 2,
    AskUserForRestartOrTerminate = 3,
    NotifyUserWithDialogAndTerminate = 4,
    NotifyUserWithDialog = 5,
    NotifyUserWithPopupAndTerminate = 6,
    NotifyUserWithPopup = 7,
};

// "microdump" is 1 and "millidump" 2: the monitor's numbering.
enum class DumpType : uint8_t { None = 0, Microdump = 1, Millidump = 2, Minidump = 3, Mediumdump = 4, Fulldump = 5 };

enum class ProcessingMode : uint8_t {
    Inprocess = 0,
    OutprocessPrivateOnly = 1,
    OutprocessSharedOnly = 2,
    OutprocessPrivateOrShared = 3,
    OutprocessPrivateOrSharedForProcessTree = 4,
    OutprocessSharedOnlyFromProcessTree = 5,
    Oneprocess = 6,
};

enum class DialogButton : uint8_t { Yes = 1, No = 2 };

// The name each value is written as; "" for a value without one.
const char* toString(EventType value);
const char* toString(PostEventAction value);
const char* toString(DumpType value);
const char* toString(ProcessingMode value);
const char* toString(DialogButton value);

struct ClientInformation {
    std::u16string app_id;
    std::u16string app_version;
    std::u16string client_executable;
    std::vector<std::u16string> restart_arguments;
    std::u16string long_descr;
    std::vector<std::pair<std::u16string, std::u16string>> custom_client_data; // in the order added
    std::u16string build_commit_hash;
};

struct ServerConnection {
    std::u16string server_url;
};

struct FileArtifact {
    std::u16string directory;
    std::u16string filename_mask; // a regular expression over file names
    bool recursive_lookup = false;
};

struct LogFilesRestrictions {
    uint32_t max_files_count = 0;
    uint32_t max_files_size_kb = 0;
    uint64_t modified_less_than_days = 0;
};

struct DumpSettings {
    DumpType dump_type = DumpType::Minidump;
    uint32_t timeout_ms = 5000;
};

struct PostEventPolicy {
    PostEventAction action = PostEventAction::NotTerminate;
    uint32_t termination_exit_code = 1;
    uint32_t max_sequential_restart_count = 5;
    uint32_t sequential_restart_detection_threshold_seconds = 20;
};

// Keys are compared by UTF-16 units, the order the monitor expects.
using FileArtifacts = std::map<std::u16string, FileArtifact>;
using FileRules = std::map<std::u16string, LogFilesRestrictions>;

struct EventSettings {
    EventType event_type = EventType::Unspecified;
    std::u16string assert_type;
    std::string callstack_hash; // written byte for byte
    DumpSettings dump;
    FileRules files;
    bool include_monitor_logs = false;
    bool include_dx_diag = false;
    bool include_config = false;
    PostEventPolicy post_event_policy;
};

struct ArtifactsDefinitions {
    FileArtifacts file_artifacts;
};

struct CleanupPolicy {
    uint64_t max_size_kb = 0;
    uint64_t max_count = 10;
    uint64_t max_age_days = 30;
};

struct DialogContent {
    std::u16string caption;
    std::u16string header;
    std::u16string description;
    std::u16string helpLinkText;
    std::u16string helpLinkUrl;
};

struct QuestionDialog {
    DialogContent content;
    std::u16string yes_button_text;
    std::u16string no_button_text;
    DialogButton default_button = DialogButton::Yes;
    uint32_t auto_default_timeout_seconds = 0;
};

struct UploadConsentRules {
    uint32_t report_archive_size_threshold_kb = 0;
    QuestionDialog consent_dialog{{}, {}, {}, DialogButton::No, 15};
};

struct NotificationDialog {
    DialogContent content;
    std::u16string ok_button_text;
};

struct NotificationPopup {
    std::u16string title;
    std::u16string description;
    uint64_t demonstration_timeout_seconds = 2;
};

struct DumpProgressDialogContent {
    std::u16string caption;
    std::u16string header;
    std::u16string description;
    std::u16string cancel_message;
};

struct DumpProgressSettings {
    DumpProgressDialogContent dump_progress_dialog_content;
    DumpType show_progress_starting_from_dump = DumpType::None;
};

struct MonitorSelfCrashHandling {
    bool enable = true;
    std::u16string reports_folder;
    std::u16string server_url;
};

struct RecurringEventsSettings {
    uint64_t timeout_threshold_ms = 2000;
    bool register_on_server = true;
};

struct MonitorPlugin {
    std::u16string name;
    std::vector<std::pair<std::u16string, std::u16string>> settings;
};

struct AbnormalTerminationHandling {
    bool handle_abnormal_termination = false;
    std::vector<std::pair<uint64_t, uint64_t>> exit_codes_exception_intervals; // low, high
};

struct Configuration {
    // The document's version of this record; the monitor reads it.
    static constexpr uint32_t kClassVersion = 14;

    ClientInformation client_information;
    ServerConnection server_connection;
    ProcessingMode processing_mode = ProcessingMode::OutprocessPrivateOrShared;
    std::u16string reports_working_folder;
    std::u16string monitor_logs_folder_path;
    uint64_t monitor_log_files_max_count = 5;
    std::u16string monitor_dir_path;
    ArtifactsDefinitions artifacts_definitions;
    std::vector<EventSettings> events;
    LogFilesRestrictions monitor_logs_restrictions;
    CleanupPolicy cleanup_policy;
    UploadConsentRules upload_consent_rules_definition;
    QuestionDialog question_restart_or_terminate_dialog;
    NotificationDialog notification_terminate_dialog;
    NotificationDialog notification_dialog;
    NotificationPopup notification_and_terminate_popup;
    NotificationPopup notification_popup;
    DumpProgressSettings dump_generation_progress_settings;
    MonitorSelfCrashHandling monitor_self_crash_handling;
    RecurringEventsSettings recurring_events_settings;
    std::vector<MonitorPlugin> monitor_plugins;
    AbnormalTerminationHandling abnormal_termination_handling;
    bool enable_ui_freeze_detection = false;
    bool collect_personal_data = true;
    bool anticheat_enabled = false;
    bool create_session_files = false;
    bool keep_last_processed_reports = false;
};

// Writes `config` as the monitor's JSON document into `json` (pretty-printed,
// four blanks a level, under the member "config"). On failure `json` is left
// as it was, `error` says why and the result is false.
bool configurationToJson(const Configuration& config, std::string& json, std::u16string& error);

// What configurationToJson does around its writer: runs `serializer` and
// moves its text into `json`; a standard exception gives false with "Unable
// to serialize<name>data to JSON. Error: <what>" in `error`.
bool serializeToJson(const std::function<std::string()>& serializer, std::string& json, std::u16string_view name,
                     std::u16string& error);

} // namespace PYX
