#pragma once

// What the client relies on of the crash monitor's client library
// "pyx_monitor_client.dll": the records it shares, the callbacks it calls and
// the thirteen entry points it exports, bound by name at run time. The
// library is not shipped for this platform, so loading it fails and the
// client keeps its own crash handling; the tests build a fake one (fake/).

#include <cstdint>

namespace PyxMonitor {

// Status of the library (the values the monitor reports).
enum class ClientLibStatus : int32_t {
    Disabled = 0,
    InitFailed = 1,
    InprocessEnabled = 2,
    OutprocessEnabled = 4,
    OutprocessDisabled = 5,
    OutprocessInitialization = 6,
    OutprocessInitializationAttemptFailed = 7,
};

// 0 debug, 1 info, 2 warning, 3 error.
using MessageSeverity = uint8_t;

// A view of a text buffer: `size` characters in use of `capacity`.
struct CustomData {
    char* data = nullptr;
    uint16_t size = 0;
    uint16_t capacity = 0;
};

// A report raised through RaiseAssertSync; all texts 8-bit.
struct AssertInfo {
    const char* kind = nullptr;
    const char* message = nullptr;
    const char* file = nullptr;
    const char* function = nullptr;
    int32_t line = 0;
    CustomData customData;
};

// Event type and post-event action travel as their 8-bit values.
using MessageCallback = void (*)(MessageSeverity severity, const char16_t* text);
using StatusCallback = void (*)(ClientLibStatus oldStatus, ClientLibStatus newStatus);
using EventBeginFunction = void (*)(uint8_t type, const CustomData* kind, uint8_t action, const char* callstackHash,
                                    uint64_t exceptionAddress, CustomData* comment);
using EventEndFunction = void (*)(uint8_t type, const CustomData* kind, uint8_t action, const char* callstackHash,
                                  uint64_t exceptionAddress);

extern "C" {
using GetApiVersionFn = int32_t (*)();
using GetStatusFn = ClientLibStatus (*)();
using InitLibFn = ClientLibStatus (*)(const char* configJson, MessageCallback, StatusCallback, uint32_t flags,
                                      uint64_t reserved);
using RegisterOnEventBeginCallbackFn = uintptr_t (*)(EventBeginFunction);
using RegisterOnEventEndCallbackFn = uintptr_t (*)(EventEndFunction);
using UnregisterCallbackFn = void (*)(uintptr_t handle);
using RaiseAssertSyncFn = uint8_t (*)(const char* kind, const AssertInfo* info);
using TerminateLibFn = void (*)();
using ReportTerminationFn = void (*)();
}

// The entry points, in the order the client binds them; every one is
// required.
inline constexpr int kEntryPointCount = 13;
extern const char* const kEntryPoints[kEntryPointCount];

// The library's file name, as the client names it.
inline constexpr const char* kLibraryName = "pyx_monitor_client.dll";

} // namespace PyxMonitor
