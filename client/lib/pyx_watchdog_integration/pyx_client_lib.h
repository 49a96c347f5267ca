#pragma once

// The in-process layer in front of the crash monitor's client library: finds
// and loads it, binds its entry points, hands it the configuration, forwards
// its event notifications to the registered callbacks, passes reports on and,
// while the library is loaded, reports terminations to it. One library per
// process; everything it has to say goes to the message sink.

#include <cstdint>
#include <functional>
#include <string>

#include "pyx_monitor/pyx_monitor_client.h"
#include "pyx_watchdog_integration/pyx_configuration.h"

namespace PYX {

using ClientLibStatus = PyxMonitor::ClientLibStatus;
using MessageSeverity = PyxMonitor::MessageSeverity;
using CustomData = PyxMonitor::CustomData;
using AssertInfo = PyxMonitor::AssertInfo;

// The name of a status in log texts; "" for one without a name.
const char* statusName(ClientLibStatus status);

using MessageSink = std::function<void(MessageSeverity severity, const char16_t* text)>;
using StatusSink = std::function<void(ClientLibStatus oldStatus, ClientLibStatus newStatus)>;
using EventBeginCallback =
    std::function<void(EventType type, const CustomData& kind, PostEventAction action, const char* callstackHash,
                       uint64_t exceptionAddress, CustomData& comment)>;
using EventEndCallback = std::function<void(EventType type, const CustomData& kind, PostEventAction action,
                                            const char* callstackHash, uint64_t exceptionAddress)>;

// Sets both sinks, loads the library when it is not loaded (from `path`: a
// file, or a folder holding "pyx_monitor_client.dll"; null for the
// program's folder) and starts it with the configuration's JSON text. A load
// or bind failure sends one message and one status change (Disabled to
// InitFailed) and returns Disabled for a missing file, else InitFailed.
ClientLibStatus InitLib(Configuration config, MessageSink messageSink, StatusSink statusSink, uint32_t flags,
                        const char16_t* path);

// Keep a copy of the callback; the id (1 for the first, shared by both
// lists), or 0 when it could not be stored.
uint64_t RegisterOnEventBeginCallback(EventBeginCallback callback);
uint64_t RegisterOnEventEndCallback(EventEndCallback callback);

// Hands the report to the library and waits for it; false when no library is
// loaded or it failed.
bool RaiseAssertSync(const char* kind, AssertInfo info);

// Shuts the library down and unloads it: no status is reported, both sinks
// and all callbacks are dropped, the process handlers are restored.
void TerminateLib();

} // namespace PYX
