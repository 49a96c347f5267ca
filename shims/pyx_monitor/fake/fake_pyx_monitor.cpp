// A fake of the monitor's client library for the tests: records calls and
// plays what the test asks through its seam. Built without UnregisterCallback
// when PYX_FAKE_WITHOUT_UNREGISTER is defined.

#include <cstring>

#include "fake_pyx_monitor.h"

using namespace PyxMonitor;

namespace {

FakeSeam seam;

void record(const char* name)
{
    const std::size_t used = std::strlen(seam.calls);
    const std::size_t length = std::strlen(name);
    if (used + length + 1 < sizeof(seam.calls)) {
        std::memcpy(seam.calls + used, name, length);
        seam.calls[used + length] = ' ';
    }
}

void copy(char* out, std::size_t size, const char* text)
{
    if (text) {
        std::strncpy(out, text, size - 1);
        out[size - 1] = '\0';
    } else {
        out[0] = '\0';
    }
}

} // namespace

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT FakeSeam* PyxFake_seam()
{
    return &seam;
}

FAKE_EXPORT int32_t GetApiVersion()
{
    record("GetApiVersion");
    return seam.apiVersion;
}

FAKE_EXPORT ClientLibStatus GetStatus()
{
    record("GetStatus");
    return seam.initResult;
}

FAKE_EXPORT ClientLibStatus InitLib_Dyn(const char* configJson, MessageCallback message, StatusCallback status,
                                        uint32_t, uint64_t)
{
    record("InitLib_Dyn");
    copy(seam.configJson, sizeof(seam.configJson), configJson);
    seam.message = message;
    seam.status = status;
    if (seam.statusOnInit && status)
        status(seam.statusOnInitOld, seam.statusOnInitNew);
    return seam.initResult;
}

FAKE_EXPORT uintptr_t RegisterOnEventBeginCallback_Dyn(EventBeginFunction begin)
{
    record("RegisterOnEventBeginCallback_Dyn");
    seam.begin = begin;
    return 0x100;
}

FAKE_EXPORT uintptr_t RegisterOnEventEndCallback_Dyn(EventEndFunction end)
{
    record("RegisterOnEventEndCallback_Dyn");
    seam.end = end;
    return 0x200;
}

#ifndef PYX_FAKE_WITHOUT_UNREGISTER
FAKE_EXPORT void UnregisterCallback(uintptr_t handle)
{
    record(handle == 0x100 ? "UnregisterCallback(begin)" : "UnregisterCallback(end)");
}
#endif

FAKE_EXPORT uint8_t RaiseAssertSync(const char* kind, const AssertInfo* info)
{
    record("RaiseAssertSync");
    copy(seam.lastKind, sizeof(seam.lastKind), kind);
    copy(seam.lastMessage, sizeof(seam.lastMessage), info->message);
    seam.lastLine = info->line;
    seam.lastCommentCapacity = info->customData.capacity;
    return seam.raiseResult;
}

FAKE_EXPORT void TerminateLib()
{
    record("TerminateLib");
    seam.message = nullptr;
    seam.status = nullptr;
}

FAKE_EXPORT void ReportTermination()
{
    record("ReportTermination");
}

// Bound but never called by the client.
FAKE_EXPORT void RaiseAssert()
{
    record("RaiseAssert");
}
FAKE_EXPORT void ReportException()
{
    record("ReportException");
}
FAKE_EXPORT void ReportSystemExceptionRecord()
{
    record("ReportSystemExceptionRecord");
}
FAKE_EXPORT void StopOutprocessHandlingAndShutdownMonitor_Dyn()
{
    record("StopOutprocessHandlingAndShutdownMonitor_Dyn");
}
