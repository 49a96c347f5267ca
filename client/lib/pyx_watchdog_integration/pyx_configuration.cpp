#include "pyx_watchdog_integration/pyx_configuration.h"

#include <exception>
#include <iterator>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <utf8.h>

namespace PYX {

namespace {

template <typename Enum, std::size_t N>
const char* nameOf(Enum value, const char* const (&names)[N], std::size_t first = 0)
{
    const auto index = static_cast<std::size_t>(value);
    return index >= first && index - first < N ? names[index - first] : "";
}

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Writes the document one member at a time; every record has one function.
class ConfigWriter {
public:
    explicit ConfigWriter(Writer& writer) : w_(writer) {}

    void key(const char* name) { w_.Key(name); }

    void text(const std::string& value) { w_.String(value.data(), static_cast<rapidjson::SizeType>(value.size())); }

    // UTF-16 to UTF-8; a lone surrogate makes the whole text a marker.
    void text(const std::u16string& value)
    {
        std::string utf8;
        try {
            utf8::utf16to8(value.begin(), value.end(), std::back_inserter(utf8));
        } catch (const utf8::exception&) {
            utf8 = "(invalid string)";
        }
        text(utf8);
    }

    void number(uint64_t value) { w_.Uint64(value); }
    void boolean(bool value) { w_.Bool(value); }
    void name(const char* value) { w_.String(value); }

    void write(const char* member, const std::u16string& value) { key(member), text(value); }
    void write(const char* member, const std::string& value) { key(member), text(value); }
    void write(const char* member, uint64_t value) { key(member), number(value); }
    void write(const char* member, uint32_t value) { key(member), number(value); }
    void write(const char* member, bool value) { key(member), boolean(value); }
    template <typename Enum>
    requires std::is_enum_v<Enum>
    void write(const char* member, Enum value) { key(member), name(toString(value)); }

    template <typename Record>
    void object(const char* member, const Record& record)
    {
        key(member);
        object(record);
    }

    template <typename Record>
    void object(const Record& record)
    {
        w_.StartObject();
        fields(record);
        w_.EndObject();
    }

    template <typename Value>
    void map(const char* member, const std::map<std::u16string, Value>& entries)
    {
        key(member);
        w_.StartObject();
        for (const auto& [name, value] : entries) {
            text(name);
            object(value);
        }
        w_.EndObject();
    }

    void pairs(const char* member, const std::vector<std::pair<std::u16string, std::u16string>>& entries,
               const char* first, const char* second)
    {
        key(member);
        w_.StartArray();
        for (const auto& [a, b] : entries) {
            w_.StartObject();
            write(first, a);
            write(second, b);
            w_.EndObject();
        }
        w_.EndArray();
    }

    void fields(const ClientInformation& r)
    {
        write("app_id", r.app_id);
        write("app_version", r.app_version);
        write("long_descr", r.long_descr);
        write("client_executable", r.client_executable);
        key("restart_arguments");
        w_.StartArray();
        for (const auto& argument : r.restart_arguments)
            text(argument);
        w_.EndArray();
        pairs("custom_client_data", r.custom_client_data, "key", "value");
        write("build_commit_hash", r.build_commit_hash);
    }

    void fields(const ServerConnection& r) { write("server_url", r.server_url); }

    void fields(const FileArtifact& r)
    {
        write("directory", r.directory);
        write("filename_mask", r.filename_mask);
        write("recursive_lookup", r.recursive_lookup);
    }

    void fields(const ArtifactsDefinitions& r) { map("file_artifacts", r.file_artifacts); }

    void fields(const LogFilesRestrictions& r)
    {
        write("max_files_count", r.max_files_count);
        write("max_files_size_kb", r.max_files_size_kb);
        write("modified_less_than_days", r.modified_less_than_days);
    }

    void fields(const DumpSettings& r)
    {
        write("dump_type", r.dump_type);
        write("timeout_ms", r.timeout_ms);
    }

    void fields(const PostEventPolicy& r)
    {
        write("action", r.action);
        write("termination_exit_code", r.termination_exit_code);
        write("max_sequential_restart_count", r.max_sequential_restart_count);
        write("sequential_restart_detection_threshold_seconds", r.sequential_restart_detection_threshold_seconds);
    }

    void fields(const EventSettings& r)
    {
        write("include_config", r.include_config);
        write("event_type", r.event_type);
        write("callstack_hash", r.callstack_hash);
        write("assert_type", r.assert_type);
        object("post_event_policy", r.post_event_policy);
        write("include_monitor_logs", r.include_monitor_logs);
        write("include_dx_diag", r.include_dx_diag);
        object("dump", r.dump);
        map("files", r.files);
    }

    void fields(const CleanupPolicy& r)
    {
        write("max_size_kb", r.max_size_kb);
        write("max_age_days", r.max_age_days);
        write("max_count", r.max_count);
    }

    void fields(const DialogContent& r)
    {
        write("caption", r.caption);
        write("header", r.header);
        write("description", r.description);
        write("helpLinkText", r.helpLinkText);
        write("helpLinkUrl", r.helpLinkUrl);
    }

    void fields(const QuestionDialog& r)
    {
        object("content", r.content);
        write("yes_button_text", r.yes_button_text);
        write("no_button_text", r.no_button_text);
        write("default_button", r.default_button);
        write("auto_default_timeout_seconds", r.auto_default_timeout_seconds);
    }

    void fields(const UploadConsentRules& r)
    {
        write("report_archive_size_threshold_kb", r.report_archive_size_threshold_kb);
        object("consent_dialog", r.consent_dialog);
    }

    void fields(const NotificationDialog& r)
    {
        object("content", r.content);
        write("ok_button_text", r.ok_button_text);
    }

    void fields(const NotificationPopup& r)
    {
        write("title", r.title);
        write("description", r.description);
        write("demonstration_timeout_seconds", r.demonstration_timeout_seconds);
    }

    void fields(const DumpProgressDialogContent& r)
    {
        write("caption", r.caption);
        write("header", r.header);
        write("description", r.description);
        write("cancel_message", r.cancel_message);
    }

    void fields(const DumpProgressSettings& r)
    {
        object("dump_progress_dialog_content", r.dump_progress_dialog_content);
        write("show_progress_starting_from_dump", r.show_progress_starting_from_dump);
    }

    void fields(const MonitorSelfCrashHandling& r)
    {
        write("enable", r.enable);
        write("reports_folder", r.reports_folder);
        write("server_url", r.server_url);
    }

    void fields(const RecurringEventsSettings& r)
    {
        write("timeout_threshold_ms", r.timeout_threshold_ms);
        write("register_on_server", r.register_on_server);
    }

    void fields(const AbnormalTerminationHandling& r)
    {
        write("handle_abnormal_termination", r.handle_abnormal_termination);
        key("exit_codes_exception_intervals");
        w_.StartArray();
        for (const auto& [low, high] : r.exit_codes_exception_intervals) {
            w_.StartArray();
            number(low);
            number(high);
            w_.EndArray();
        }
        w_.EndArray();
    }

    void fields(const Configuration& r)
    {
        write("cereal_class_version", Configuration::kClassVersion);
        object("client_information", r.client_information);
        object("server_connection", r.server_connection);
        write("reports_working_folder", r.reports_working_folder);
        object("artifacts_definitions", r.artifacts_definitions);
        key("events");
        w_.StartArray();
        for (const auto& event : r.events)
            object(event);
        w_.EndArray();
        object("monitor_logs_restrictions", r.monitor_logs_restrictions);
        object("cleanup_policy", r.cleanup_policy);
        object("upload_consent_rules_definition", r.upload_consent_rules_definition);
        object("question_restart_or_terminate_dialog", r.question_restart_or_terminate_dialog);
        object("notification_terminate_dialog", r.notification_terminate_dialog);
        object("notification_dialog", r.notification_dialog);
        object("notification_and_terminate_popup", r.notification_and_terminate_popup);
        object("notification_popup", r.notification_popup);
        object("dump_generation_progress_settings", r.dump_generation_progress_settings);
        write("enable_ui_freeze_detection", r.enable_ui_freeze_detection);
        write("create_session_files", r.create_session_files);
        object("monitor_self_crash_handling", r.monitor_self_crash_handling);
        write("monitor_logs_folder_path", r.monitor_logs_folder_path);
        key("monitor_plugins");
        w_.StartArray();
        for (const auto& plugin : r.monitor_plugins) {
            w_.StartObject();
            write("tuple_element0", plugin.name);
            pairs("tuple_element1", plugin.settings, "tuple_element0", "tuple_element1");
            w_.EndObject();
        }
        w_.EndArray();
        object("recurring_events_settings", r.recurring_events_settings);
        write("monitor_dir_path", r.monitor_dir_path);
        write("collect_personal_data", r.collect_personal_data);
        write("anticheat_enabled", r.anticheat_enabled);
        write("keep_last_processed_reports", r.keep_last_processed_reports);
        write("processing_mode", r.processing_mode);
        write("monitor_log_files_max_count", r.monitor_log_files_max_count);
        object("abnormal_termination_handling", r.abnormal_termination_handling);
    }

private:
    Writer& w_;
};

std::string saveConfiguration(const Configuration& config, const char* member)
{
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.SetIndent(' ', 4);
    ConfigWriter out(writer);
    writer.StartObject();
    out.object(member, config);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace

const char* toString(EventType value)
{
    static const char* const names[] = {"unspecified", "assert", "crash", "app_freeze", "abnormal_termination"};
    return nameOf(value, names);
}

const char* toString(PostEventAction value)
{
    static const char* const names[] = {"not_terminate",
                                        "terminate",
                                        "restart",
                                        "ask_user_for_restart_or_terminate",
                                        "notify_user_with_dialog_and_terminate",
                                        "notify_user_with_dialog",
                                        "notify_user_with_popup_and_terminate",
                                        "notify_user_with_popup"};
    return nameOf(value, names);
}

const char* toString(DumpType value)
{
    static const char* const names[] = {"none", "microdump", "millidump", "minidump", "mediumdump", "fulldump"};
    return nameOf(value, names);
}

const char* toString(ProcessingMode value)
{
    static const char* const names[] = {"inprocess",
                                        "outprocess_private_only",
                                        "outprocess_shared_only",
                                        "outprocess_private_or_shared",
                                        "outprocess_private_or_shared_for_process_tree",
                                        "outprocess_shared_only_from_process_tree",
                                        "oneprocess"};
    return nameOf(value, names);
}

const char* toString(DialogButton value)
{
    static const char* const names[] = {"yes", "no"};
    return nameOf(value, names, 1);
}

bool serializeToJson(const std::function<std::string()>& serializer, std::string& json, std::u16string_view name,
                     std::u16string& error)
{
    try {
        std::string text = serializer();
        json = std::move(text);
        return true;
    } catch (const std::exception& e) {
        // Each byte of the exception's text widened as it is.
        std::u16string message = u"Unable to serialize";
        message += name;
        message += u"data to JSON. Error: ";
        for (const char* p = e.what(); *p; ++p)
            message += static_cast<char16_t>(static_cast<unsigned char>(*p));
        error = std::move(message);
        return false;
    }
}

bool configurationToJson(const Configuration& config, std::string& json, std::u16string& error)
{
    return serializeToJson([&config] { return saveConfiguration(config, "config"); }, json, u"config", error);
}

} // namespace PYX
