#pragma once

// Who handles a crash: the engine's own crash handling, or the crash monitor
// reached through its client library. While the monitor is in charge the
// client's top-level filter and its critical-message and alarm hooks are in
// place; when the monitor goes away the engine's handling comes back.

#include <cstddef>
#include <cstdint>

#include "cstdmf/exception_record.h"
#include "pyx_watchdog_integration/pyx_client_lib.h"
#include "pyx_watchdog_integration/pyx_configuration.h"

struct ErrorMessageHelper;

namespace PyxWatchdogIntegration {

// The message of the crash or critical message being handled, NUL-ended;
// "Unhandled exception\n" until one is.
inline constexpr std::size_t kCrashTextSize = 32768;
extern char crashText[kCrashTextSize];

// What the crash events take from the engine configuration.
struct CrashSettings {
    int32_t crashDumpLevel = 1;  // "crashes/pyx/crashDumpLevel"
    int32_t postEventAction = 3; // "crashes/pyx/postEventAction"
    // The engine's dump level came from VEMO_CRASH_DUMP_LEVEL.
    bool dumpLevelFromEnvironment = false;
};

// The template of the "ASSERT" and crash events; `rules` gives each file
// artifact's count.
PYX::EventSettings makeDefaultEventSettings(const PYX::Configuration& config, const CrashSettings& settings,
                                            const PYX::FileRules& rules);

// Appends the "ASSERT" and crash events, starts the library (from
// `libraryPath`, null for the program's folder), registers the callbacks and
// waits at most 500 ms for a status that settles the start-up.
void init(PYX::Configuration config, const PYX::EventSettings& defaults, PYX::EventBeginCallback begin,
          PYX::EventEndCallback end, const char16_t* libraryPath = nullptr);

// The library's sinks.
void onStatusChange(PYX::ClientLibStatus oldStatus, PYX::ClientLibStatus newStatus);
void onMonitorMessage(PYX::MessageSeverity severity, const char16_t* text);

// The client's top-level filter: records the fault, runs the critical-message
// callbacks and passes the fault on to the filter it replaced.
int32_t topLevelExceptionFilter(OV::ExceptionPointers* pointers);

// The hooks of the engine's error reporting while the monitor is in charge.
bool onCriticalMessage(const ErrorMessageHelper& site, const char* text);
bool onAlarm(const ErrorMessageHelper& site, const char* text);

void signalStartupSettled();

// The end of an event: for a crash or an "ASSERT" report, appends the hash
// and the address to crashText and ends the process through the engine's
// default critical handler; any other event returns at once.
void eventEndHandler(PYX::EventType type, const PYX::CustomData& kind, PYX::PostEventAction action,
                     const char* callstackHash, uint64_t exceptionAddress);

// Whether an event is a crash or a report of `kind` (its kind text is a
// beginning of `kind`, and not empty).
bool isKind(const PYX::CustomData& data, const char* kind);
bool isCrashOrAssert(PYX::EventType type, const PYX::CustomData& kind);

// Back to the engine's handling: no hooks, the engine's filter in force.
void restoreEngineHandling();

} // namespace PyxWatchdogIntegration
