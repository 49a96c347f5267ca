#include "pyx_watchdog_integration/watchdog_integration.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <string>

#include "cstdmf/crash_handler.h"
#include "cstdmf/crash_report.h"
#include "cstdmf/critical_error_helper.h"
#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "cstdmf/log_settings.h"
#include "cstdmf/string_conversion.h"
#include "cstdmf/thread_suspension.h"

namespace PyxWatchdogIntegration {

char crashText[kCrashTextSize] = "Unhandled exception\n";

namespace {

using PYX::ClientLibStatus;

constexpr auto kStartupWait = std::chrono::milliseconds(500);
// Room for a monitor message in UTF-8, its terminator included.
constexpr std::size_t kMessageSize = 1024;
constexpr uint16_t kAlarmCommentSize = 8192;

std::atomic<OV::TopLevelFilter> previousFilter{nullptr};

// The start-up wait: armed by init, settled once by the first settling status.
std::mutex startupLock;
std::optional<std::promise<int>> startupPromise;

PYX::DumpSettings toDumpType(int32_t level, const std::u16string& serverUrl)
{
    switch (static_cast<uint32_t>(level)) {
    case 0:
        return {PYX::DumpType::None, 15000};
    case 2:
        return {PYX::DumpType::Fulldump, serverUrl.empty() ? 0u : 15000u};
    default:
        return {PYX::DumpType::Microdump, 15000};
    }
}

PYX::PostEventAction toPostEventAction(const CrashSettings& settings)
{
    if (settings.dumpLevelFromEnvironment)
        return PYX::PostEventAction::NotifyUserWithPopup;
    const auto action = static_cast<uint8_t>(settings.postEventAction);
    if (action > static_cast<uint8_t>(PYX::PostEventAction::NotifyUserWithPopup)) {
        OV_LOGF(Logging::Level::Info, "PYX", "Unknown post event action %u. Using default value: %u\n",
                static_cast<unsigned>(action), 3u);
        return PYX::PostEventAction::AskUserForRestartOrTerminate;
    }
    return static_cast<PYX::PostEventAction>(action);
}

void criticalHook(const ErrorMessageHelper& site, const char* text)
{
    onCriticalMessage(site, text);
}
void alarmHook(const ErrorMessageHelper& site, const char* text)
{
    onAlarm(site, text);
}

bool debuggerAttached()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("TracerPid:", 0) == 0)
            return std::stol(line.substr(10)) != 0;
    return false;
}

PYX::AssertInfo assertInfo(const ErrorMessageHelper& site, const char* text)
{
    PYX::AssertInfo info;
    info.kind = site.macroName;
    info.message = text;
    info.file = site.fileName;
    info.function = site.functionName;
    info.line = site.line;
    return info;
}

Logging::Level toMessagePriority(PYX::MessageSeverity severity)
{
    switch (severity) {
    case 0:
        return Logging::Level::Debug;
    case 1:
        return Logging::Level::Info;
    case 2:
        return Logging::Level::Warning;
    case 3:
        return Logging::Level::Error;
    default:
        OV_LOGF(Logging::Level::Info, "PYX", "Unknown message severity %d\n", static_cast<int>(severity));
        return Logging::Level::Trace;
    }
}

} // namespace

PYX::EventSettings makeDefaultEventSettings(const PYX::Configuration& config, const CrashSettings& settings,
                                            const PYX::FileRules& rules)
{
    PYX::EventSettings defaults;
    defaults.files = rules;
    defaults.include_monitor_logs = true;
    defaults.include_dx_diag = true;
    defaults.dump = toDumpType(settings.crashDumpLevel, config.server_connection.server_url);
    defaults.post_event_policy.action = toPostEventAction(settings);
    return defaults;
}

void init(PYX::Configuration config, const PYX::EventSettings& defaults, PYX::EventBeginCallback begin,
          PYX::EventEndCallback end, const char16_t* libraryPath)
{
    PYX::EventSettings assertEvent = defaults;
    assertEvent.event_type = PYX::EventType::Assert;
    assertEvent.assert_type = u"ASSERT";
    config.events.push_back(std::move(assertEvent));
    PYX::EventSettings crashEvent = defaults;
    crashEvent.event_type = PYX::EventType::Crash;
    config.events.push_back(std::move(crashEvent));

    std::future<int> settled;
    {
        std::lock_guard lock(startupLock);
        startupPromise.emplace();
        settled = startupPromise->get_future();
    }
    PYX::InitLib(std::move(config), &onMonitorMessage, &onStatusChange, 0, libraryPath);
    PYX::RegisterOnEventBeginCallback(std::move(begin));
    PYX::RegisterOnEventEndCallback(std::move(end));

    if (settled.wait_until(std::chrono::steady_clock::now() + kStartupWait) != std::future_status::ready)
        OV_LOG(Logging::Level::Warning, "PYX", "PYX initialisation took more than {}, wait stopped\n", "500ms");
}

void signalStartupSettled()
{
    std::lock_guard lock(startupLock);
    if (startupPromise) {
        startupPromise->set_value(0);
        startupPromise.reset();
    }
}

void restoreEngineHandling()
{
    ErrorMessageHelper::criticalCallback.store(nullptr);
    ErrorMessageHelper::alarmCallback.store(nullptr);
    OV::setTopLevelExceptionFilter(nullptr);
}

void onStatusChange(ClientLibStatus oldStatus, ClientLibStatus newStatus)
{
    OV_LOGF(Logging::Level::Info, "PYX", "Client lib status changed from %s to %s\n", PYX::statusName(oldStatus),
            PYX::statusName(newStatus));
    if (newStatus == ClientLibStatus::InitFailed) {
        OV_LOG_TEXT(Logging::Level::Error, "PYX", "Library initialization failed!\n");
        signalStartupSettled();
    } else if (newStatus == ClientLibStatus::OutprocessInitializationAttemptFailed &&
               oldStatus == ClientLibStatus::OutprocessInitialization) {
        OV_LOG_TEXT(Logging::Level::Error, "PYX", "Monitor process initialization failed!\n");
        signalStartupSettled();
    } else if (newStatus == ClientLibStatus::OutprocessInitializationAttemptFailed &&
               oldStatus == ClientLibStatus::OutprocessEnabled) {
        OV_LOG_TEXT(Logging::Level::Error, "PYX", "Monitor crashed or was killed, setting default error handler\n");
        restoreEngineHandling();
    } else if (newStatus == ClientLibStatus::OutprocessEnabled) {
        OV_LOG_TEXT(Logging::Level::Info, "PYX", "Making PYX current error handler\n");
        ErrorMessageHelper::criticalCallback.store(&criticalHook);
        ErrorMessageHelper::alarmCallback.store(&alarmHook);
        const OV::TopLevelFilter replaced = OV::setTopLevelExceptionFilter(&topLevelExceptionFilter);
        if (replaced != &topLevelExceptionFilter)
            previousFilter.store(replaced);
        signalStartupSettled();
    }
}

void onMonitorMessage(PYX::MessageSeverity severity, const char16_t* text)
{
    std::string utf8;
    ov_wideToUtf8String(text ? std::u16string_view(text) : std::u16string_view(), utf8);
    // Too long a message is cut at a character boundary.
    if (utf8.size() >= kMessageSize) {
        std::size_t end = kMessageSize - 1;
        while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        utf8.resize(end);
    }
    const Logging::Level level = toMessagePriority(severity);
    static constexpr Logging::SourceLocation location{nullptr, 0, nullptr, "PYX monitor"};
    Logging::appLogger().logFormat(location, level, "{}\n", utf8);
}

int32_t topLevelExceptionFilter(OV::ExceptionPointers* pointers)
{
    CriticalErrorHelper::setExceptionPointers(pointers);
    for (Logging::CriticalMessageCallback* callback : Logging::logSettings().criticalCallbacks)
        callback->handleCritical(crashText);
    const OV::TopLevelFilter previous = previousFilter.load();
    return previous ? previous(pointers) : 0;
}

bool onCriticalMessage(const ErrorMessageHelper& site, const char* text)
{
    if (debuggerAttached())
        ::raise(SIGTRAP);
    CriticalErrorHelper::suspendOtherThreads();
    const std::size_t length = text ? strnlen(text, kCrashTextSize - 1) : 0;
    std::memcpy(crashText, text ? text : "", length);
    crashText[length] = '\0';
    return PYX::RaiseAssertSync("ASSERT", assertInfo(site, text));
}

bool onAlarm(const ErrorMessageHelper& site, const char* text)
{
    char comment[kAlarmCommentSize] = {};
    PYX::AssertInfo info = assertInfo(site, text);
    info.customData = {comment, 0, kAlarmCommentSize};
    return PYX::RaiseAssertSync("ALARM", info);
}

bool isKind(const PYX::CustomData& data, const char* kind)
{
    return data.data != nullptr && data.size != 0 && std::strncmp(data.data, kind, data.size) == 0 &&
           std::strlen(kind) >= data.size;
}

bool isCrashOrAssert(PYX::EventType type, const PYX::CustomData& kind)
{
    return type == PYX::EventType::Crash || (type == PYX::EventType::Assert && isKind(kind, "ASSERT"));
}

void eventEndHandler(PYX::EventType type, const PYX::CustomData& kind, PYX::PostEventAction, const char* callstackHash,
                     uint64_t exceptionAddress)
{
    if (!isCrashOrAssert(type, kind))
        return;
    const std::size_t used = strnlen(crashText, kCrashTextSize - 1);
    std::snprintf(crashText + used, kCrashTextSize - used, "\nHash: %s\nEIP: 0x%016llX\n",
                  callstackHash ? callstackHash : "", static_cast<unsigned long long>(exceptionAddress));
    static constexpr ErrorMessageHelper site{"CRITICAL_MSG", "eventEndHandler", __FILE__, __LINE__};
    CriticalErrorHelper::defaultCriticalHandler(site, crashText);
}

} // namespace PyxWatchdogIntegration
