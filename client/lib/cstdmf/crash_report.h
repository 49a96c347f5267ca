#pragma once

// The pieces of a crash report: its header, the system and memory facts, the
// faulting thread's trace and the ".crash" file. The default critical
// handler puts them together; a crash-report client may call them itself.
// Everything here but setCrashFolder is safe on the crash path: no
// allocation, and no lock it could wait for forever.

#include "cstdmf/exception_record.h"
#include "cstdmf/system_info.h"
#include "zuCore/string_builder.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace CriticalErrorHelper {

inline constexpr size_t reportSize = 32768;
inline constexpr size_t pathSize = 4096;

// 0 no dump, 1 a normal dump, 2 a dump with full memory; the start-up sets it
// from its crash-dump settings.
extern std::atomic<int32_t> dumpLevel;
// A crash-report client that writes the crash file itself clears it.
extern std::atomic<bool> saveCrashInfoEnabled;

// Crash files go to `folder` from now on; the default is "crashes/" beside
// the executable. False (and nothing changed) when the path is too long.
bool setCrashFolder(std::string_view folder);

// "Application <path> crashed at <local time>\n\nMessage:\n".
void writeReportHeader(ZU::StringBuilder& report);
// The operating system and the memory figures, ending with a blank line;
// the memory figures are refreshed first (at most once a second).
void systemInfo(ZU::StringBuilder& report);
void systemInfo(ZU::StringBuilder& report, OVUtil::SystemInfo& info);
// The native trace of the thread that faulted, captured at the fault; nothing
// when no fault is being handled.
void appendCurrentThreadTrace(ZU::StringBuilder& report);
// Writes "<crash folder><program>-<time>.crash": the report, then the start-up
// system description. A file that cannot be written is logged.
void saveCrashInfo(const char* report);

// The fault being handled, with the frames captured on its thread.
void setExceptionPointers(const OV::ExceptionPointers* pointers);
const OV::ExceptionPointers* exceptionPointers();
void setFaultFrames(const uintptr_t* frames, size_t count);

// "<crash folder><program>-%Y-%m-%d_%H-%M-%S<extension>" with the local time
// of the crash (taken on first use); false when it does not fit `size`.
bool crashFilePath(const char* extension, char* path, size_t size);

// Creates the folders on the way to a file; errors are ignored.
void makeFoldersFor(const char* path);

// Takes the local time zone's offset now, for the time of a crash to come.
// Not safe in a signal handler (the C library locks its time-zone data); the
// fatal path calls it before it stops the other threads.
void refreshLocalTimeZone();

// Tells the watchdog of a fault that the crash path is still at work. Steps
// that may take long (a crash-report client's own) call it now and then.
void reportProgress();

} // namespace CriticalErrorHelper
