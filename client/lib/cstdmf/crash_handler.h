#pragma once

// Faults (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP) become fatal errors with
// a crash report, as unhandled structured exceptions do.
//
// A signal handler may neither allocate nor take a lock that the faulting
// thread may hold, but the fatal path logs and the crash-report client is
// free to do anything. So the handler only describes the fault and captures
// the stack, with tables and buffers prepared at installation, and hands the
// fatal error to a helper thread started at installation; the faulting thread
// waits. Should the helper stop making progress (the faulting thread holding
// the allocator's lock, say), the faulting thread writes the crash file and
// the last words itself and aborts.

#include "cstdmf/exception_record.h"

#include <cstdint>

namespace OV {

// Installs the fault handlers on an alternate stack, loads the symbol tables
// and starts the helper thread, once per process. The program's entry point
// calls it before anything else. Returns whether every handler is in place.
bool installCrashHandler();

// Gives the calling thread an alternate signal stack, so that its stack
// overflowing still reaches the crash report; freed when the thread ends.
// The installing thread gets one; the thread entry calls it for every thread.
void prepareThreadForCrashes();

// A top-level exception filter: the crash path hands it every unhandled
// fault. When it returns (the verdict "continue the search"), the engine's
// own report follows.
using TopLevelFilter = int32_t (*)(ExceptionPointers* pointers);

// The engine's filter, in force at load: ExceptionFilter with the record's
// code; does not return.
int32_t engineExceptionFilter(ExceptionPointers* pointers);

// Puts `filter` in force (null puts the engine's back) and returns the one
// it replaces. A crash-report client takes the faults over this way.
TopLevelFilter setTopLevelExceptionFilter(TopLevelFilter filter);

// From a signal handler: hands a software exception with `code`, raised on
// the calling thread with the handler's `context`, to the filter in force,
// as a fault arrives. Returns without doing anything when a fatal error is
// already being handled (the process is ending anyway).
void raiseSoftwareException(uint32_t code, int signal, void* context);

} // namespace OV

// Hands the fault the pointers describe to the filter in force, then to the
// engine's report; does not return.
[[noreturn]] void topLevelExceptionFilter(OV::ExceptionPointers* pointers);

// Describes the fault (name, code, address, the access of an access
// violation), appends the faulting thread's native trace and raises the
// fatal error with that text; does not return.
[[noreturn]] void ExceptionFilter(uint32_t code, OV::ExceptionPointers* pointers);
