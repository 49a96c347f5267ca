#include "ovclient/crash_report_client.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "cstdmf/crash_report.h"
#include "cstdmf/error_message.h"
#include "cstdmf/executable_path.h"
#include "cstdmf/log.h"
#include "cstdmf/log_settings.h"
#include "cstdmf/string_conversion.h"
#include "cstdmf/thread_suspension.h"
#include "pyx_watchdog_integration/watchdog_integration.h"
#include "resmgr/ov_resource.h"
#include "resmgr/pathed_filename.h"
#include "zuCore/string_builder.h"

namespace PYX::Client {

namespace {

constexpr uint16_t kCommentSize = 8192;
// Room for the trace in a 16-bit comment: the prefix and the room behind.
constexpr std::size_t kMaxTraceLength = 65535 - 11 - kCommentSize;

// The monitor's support page and the crash-report server, set per
// deployment.
#ifndef SEACLIENT_PYX_SERVER_URL
#define SEACLIENT_PYX_SERVER_URL ""
#endif
#ifndef SEACLIENT_PYX_SUPPORT_URL
#define SEACLIENT_PYX_SUPPORT_URL ""
#endif

std::map<std::string, std::string> customDataStore;
std::string logsId;
std::atomic<bool> logsCollected{false};
std::set<uint64_t> reportedScriptExceptions;
bool isStarted = false;
bool reportScriptExceptionsEnabled = false;
char reportText[CriticalErrorHelper::reportSize];
char commentBuffer[kCommentSize];

std::u16string wide(const std::string& text)
{
    std::u16string out;
    ov_utf8ToWideString(text, out);
    return out;
}

void appendPiece(CustomData& comment, const char* piece, std::size_t length)
{
    if (comment.size + length < comment.capacity) {
        std::memcpy(comment.data + comment.size, piece, length);
        comment.size = static_cast<uint16_t>(comment.size + length);
        comment.data[comment.size] = '\0';
    }
}

void appendPiece(CustomData& comment, const std::string& piece)
{
    appendPiece(comment, piece.data(), piece.size());
}

uint64_t fnv1a(const char* text)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const char* p = text ? text : ""; *p; ++p) {
        hash ^= static_cast<unsigned char>(*p);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

ProcessingMode toProcessingMode(uint8_t mode)
{
    if (mode > static_cast<uint8_t>(ProcessingMode::Oneprocess)) {
        OV_LOGF(Logging::Level::Info, "PYX", "Unknown monitor mode %u. Using default value: %u\n",
                static_cast<unsigned>(mode), 1u);
        return ProcessingMode::OutprocessPrivateOnly;
    }
    return static_cast<ProcessingMode>(mode);
}

void setDialogTexts(Configuration& config)
{
    config.notification_popup.title = u"Critical Error";
    config.notification_popup.description = u"Error information will be sent to PYX server";
    config.notification_popup.demonstration_timeout_seconds = 5;
    auto& dialog = config.question_restart_or_terminate_dialog;
    dialog.content.caption = u"Critical Error";
    dialog.content.header = u"A critical error has occurred";
    dialog.content.description = u"The error information was collected to the Reports folder";
    dialog.content.helpLinkText = u"Use the link below for support";
    dialog.content.helpLinkUrl = wide(SEACLIENT_PYX_SUPPORT_URL);
    dialog.yes_button_text = u"Restart";
    dialog.no_button_text = u"Terminate";
    dialog.default_button = DialogButton::Yes;
    dialog.auto_default_timeout_seconds = 0;
}

std::string folderOf(const DataSectionPtr& config, const char* section, const char* dirPathKey, const char* fallback)
{
    PathedFilename name(config->openSection(section), config->readString(dirPathKey, fallback));
    return name.resolveName() + "/";
}

EventSettings assertEventSettings(const char16_t* kind)
{
    EventSettings event;
    event.event_type = EventType::Assert;
    event.assert_type = kind;
    event.dump = {DumpType::None, 5000};
    return event;
}

} // namespace

std::u16string makeVersionText(const std::string& productVersion)
{
    std::u16string text;
    for (const char16_t c : wide(productVersion))
        if (c != u' ')
            text += c == u',' ? u'.' : c;
    return text;
}

Configuration makeConfiguration(const DataSectionPtr& engineConfig, const std::string& logFolder, FileRules& rules)
{
    Configuration config;
    const auto mode = static_cast<uint8_t>(engineConfig->readInt("crashes/pyx/outprocessMonitorMode", 1));
    config.client_information.app_id = wide(engineConfig->readString("crashes/pyx/appID", "vemo"));
    config.client_information.custom_client_data.emplace_back(
        u"environment", wide(engineConfig->readString("crashes/pyx/environment", "production")));
    config.server_connection.server_url =
        wide(engineConfig->readString("crashes/pyx/serverUrl", SEACLIENT_PYX_SERVER_URL));
    config.processing_mode = toProcessingMode(mode);
    // An empty name is the executable's folder, without the unknown-name log.
    const std::string pathBase = engineConfig->readString("preferences/pathBase");
    const std::string preferencesFolder = PathedFilename::getBaseDirectory(
        pathBase.empty() ? PathedFilename::EXE_PATH : PathedFilename::getPathBase(pathBase));
    config.reports_working_folder = wide(preferencesFolder);
    config.client_information.app_version = makeVersionText(OVResource::productVersion());
    config.client_information.long_descr = config.client_information.app_version;
    config.client_information.client_executable = wide(OVUtil::getExecutablePathW());
    config.monitor_logs_restrictions.max_files_count = 1;
    config.monitor_logs_folder_path = wide(logFolder);
    setDialogTexts(config);

    const std::string crashFolder = folderOf(engineConfig, "crashes", "crashes/dirPath", "crashes");
    const std::string replayFolder = folderOf(engineConfig, "replays", "replays/dirPath", "replays");
    struct Artifact {
        const char16_t* name;
        const std::string& directory;
        const char16_t* mask;
        uint32_t count;
    };
    const Artifact artifacts[] = {
        {u"python_log", logFolder, u"python.*\\.log", 1},
        {u"preferences", preferencesFolder, u"preferences\\.xml(\\.bak)?", 2},
        {u"user_preferences", preferencesFolder, u"user_preferences\\.xml", 1},
        {u"currentrealm", preferencesFolder, u"currentrealm\\.txt(\\.bak)?", 2},
        {u"crash_info", crashFolder, u".*\\.crash", 1},
        {u"cef logs", logFolder, u"debug\\.log", 1},
        {u"rv_player_errors", logFolder, u"rv_player_errors\\.log", 1},
        {u"mods_preferences", replayFolder, u"temp\\.vemoreplay|tempArenaInfo\\.json", 2},
    };
    for (const auto& a : artifacts) {
        config.artifacts_definitions.file_artifacts[a.name] = {wide(a.directory), a.mask, false};
        rules[a.name] = {a.count, 0, 0};
    }

    EventSettings alarm = assertEventSettings(u"ALARM");
    alarm.files = rules;
    alarm.include_dx_diag = true;
    config.events.push_back(alarm);
    EventSettings collect = assertEventSettings(u"COLLECT");
    collect.files[u"python_log"] = {1, 0, 0};
    config.artifacts_definitions.file_artifacts[u"python_log"] = {wide(logFolder), u"python.*\\.log", false};
    config.events.push_back(collect);
    return config;
}

void init(DataSectionPtr engineConfig, const std::string& logFolder, const char16_t* libraryPath)
{
    if (!engineConfig || engineConfig->readBool("crashes/pyx/disable", false))
        return;
    FileRules rules;
    Configuration config = makeConfiguration(engineConfig, logFolder, rules);
    PyxWatchdogIntegration::CrashSettings settings;
    settings.crashDumpLevel = engineConfig->readInt("crashes/pyx/crashDumpLevel", 1);
    settings.postEventAction = engineConfig->readInt("crashes/pyx/postEventAction", 3);
    // Until the application shell records it, the same test as its own.
    const char* level = std::getenv("VEMO_CRASH_DUMP_LEVEL");
    char* end = nullptr;
    settings.dumpLevelFromEnvironment =
        level != nullptr && *level != '\0' && (std::strtol(level, &end, 10), *end == '\0');
    const EventSettings defaults = PyxWatchdogIntegration::makeDefaultEventSettings(config, settings, rules);
    PyxWatchdogIntegration::init(std::move(config), defaults, &eventBeginHandler,
                                 &PyxWatchdogIntegration::eventEndHandler, libraryPath);
    reportScriptExceptionsEnabled = engineConfig->readBool("crashes/reportScriptExceptions", false);
    ErrorMessageHelper::scriptExceptionCallback.store(&reportScriptException);
    isStarted = true;
}

void fini()
{
    logsId.clear();
    customDataStore.clear();
    reportedScriptExceptions.clear();
    if (!isStarted)
        return;
    ErrorMessageHelper::scriptExceptionCallback.store(nullptr);
    TerminateLib();
    PyxWatchdogIntegration::restoreEngineHandling();
    isStarted = false;
}

bool started()
{
    return isStarted;
}

Scope::Scope(const DataSectionPtr& engineConfig)
{
    if (!engineConfig)
        return;
    // The folder the log file goes to: "profile" names it as the log does.
    const DataSectionPtr profile = engineConfig->openSection("profile");
    const std::string dirPath = profile ? profile->readString("dirPath", "profile") : "profile";
    const std::string logFolder = PathedFilename(profile, dirPath).resolveName();
    fini();
    init(engineConfig, logFolder);
}

const std::map<std::string, std::string>& customData()
{
    return customDataStore;
}

void setCustomData(const std::string& key, const std::string& value)
{
    customDataStore[key] = value;
}

std::string& customDataValue(const std::string& key)
{
    return customDataStore[key];
}

void setRealmInfo(std::string clientRealm, std::string accountRealm, std::string installationId)
{
    setCustomData("clientRealm", clientRealm);
    setCustomData("accountRealm", accountRealm);
    setCustomData("installationId", installationId);
}

void appendCustomData(CustomData& comment)
{
    for (const auto& [key, value] : customDataStore) {
        if (comment.size != 0)
            appendPiece(comment, ";", 1);
        appendPiece(comment, key);
        appendPiece(comment, ":", 1);
        appendPiece(comment, value);
    }
}

uint64_t scriptExceptionKey(const char* kind, const char* message, const char* stackTrace)
{
    uint64_t seed = 0;
    for (const char* text : {kind, message, stackTrace})
        seed ^= fnv1a(text) + 0xBC6EF372ull + (seed << 5) + (seed >> 3);
    return seed;
}

void reportScriptException(const ErrorMessageHelper& site, const char* kind, const char* message,
                           const char* stackTrace)
{
    if (!reportScriptExceptionsEnabled)
        return;
    if (!reportedScriptExceptions.insert(scriptExceptionKey(kind, message, stackTrace)).second)
        return;
    // The comment's size is 16-bit: a longer trace is cut.
    const std::string trace(stackTrace ? stackTrace : "", 0, kMaxTraceLength);
    std::vector<char> comment(11 + trace.size() + kCommentSize, '\0');
    std::memcpy(comment.data(), "stacktrace:", 11);
    std::memcpy(comment.data() + 11, trace.data(), trace.size());
    AssertInfo info;
    info.kind = site.macroName;
    info.message = message;
    info.file = site.fileName;
    info.function = site.functionName;
    info.line = site.line;
    info.customData.data = comment.data();
    info.customData.size = static_cast<uint16_t>(11 + trace.size());
    info.customData.capacity = static_cast<uint16_t>(info.customData.size + kCommentSize);
    RaiseAssertSync("ALARM", info);
}

void collectClientLogs(const std::string& id)
{
    if (logsCollected.load())
        return;
    logsId = id;
    const std::string message = "collecting client logs for logsID " + id;
    AssertInfo info;
    info.message = message.c_str();
    RaiseAssertSync("COLLECT", info);
    logsCollected.store(true);
}

void eventBeginHandler(EventType type, const CustomData& kind, PostEventAction, const char* callstackHash,
                       uint64_t exceptionAddress, CustomData& comment)
{
    const bool crashOrAssert = PyxWatchdogIntegration::isCrashOrAssert(type, kind);
    if (crashOrAssert) {
        CriticalErrorHelper::suspendOtherThreads();
        std::memset(reportText, 0, sizeof(reportText));
        ZU::StringBuilder report(reportText, sizeof(reportText));
        CriticalErrorHelper::writeReportHeader(report);
        report.appendf("%s\nHash: %s\nEIP: 0x%016llX\n\n", PyxWatchdogIntegration::crashText,
                       callstackHash ? callstackHash : "", static_cast<unsigned long long>(exceptionAddress));
        CriticalErrorHelper::appendCurrentThreadTrace(report);
        CriticalErrorHelper::systemInfo(report);
        CriticalErrorHelper::saveCrashInfo(reportText);
        CriticalErrorHelper::saveCrashInfoEnabled.store(false);
    }
    if (comment.data == nullptr)
        comment = {commentBuffer, 0, kCommentSize};
    if (crashOrAssert) {
        for (Logging::CriticalMessageCallback* callback : Logging::logSettings().criticalCallbacks)
            callback->handleCritical(PyxWatchdogIntegration::crashText);
        appendCustomData(comment);
    } else if (type == EventType::Assert && PyxWatchdogIntegration::isKind(kind, "ALARM")) {
        appendCustomData(comment);
    } else if (type == EventType::Assert && PyxWatchdogIntegration::isKind(kind, "COLLECT")) {
        appendPiece(comment, logsId);
    }
}

} // namespace PYX::Client
