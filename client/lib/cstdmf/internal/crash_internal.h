#pragma once

// The parts of the crash path that only the crash path itself uses.

#include <atomic>
#include <cstdint>

struct ErrorMessageHelper;

namespace CriticalErrorHelper::internal {

// Writes the ".crash" file; returns 0 or the error number. Async-signal-safe.
int writeCrashFile(const char* report);

// Stops the calling thread for good; a later suspension of the other threads
// counts it as stopped. Async-signal-safe.
[[noreturn]] void parkForever();

// The thread running the default critical handler, 0 before.
extern std::atomic<uint32_t> fatalPathThread;

// The helper thread of the crash path. It runs the fatal path of a fault
// (a signal handler cannot: the log and the crash-report client allocate) and
// writes dumps, while the thread that asked waits and watches its progress.

// Starts it once per process; false when it could not be started.
bool startCrashHelper();
// Whether the calling thread is the helper.
bool onCrashHelper();
// Its thread id, 0 when it is not running in this process.
uint32_t crashHelperThreadId();

// Counted up by reportProgress and by long steps such as writing a dump.
std::atomic<uint32_t>& crashProgress();

using Job = void (*)(void* argument);
// Runs `job` on the helper and waits until it is done: true. False when there
// is no helper, or when it stopped making progress (reportProgress) for the
// watchdog's limit and may never finish. Async-signal-safe.
bool runOnCrashHelper(Job job, void* argument);

} // namespace CriticalErrorHelper::internal
