#pragma once

#include "cstdmf/exception_record.h"

#include <ucontext.h>

#include <cstdint>

namespace CriticalErrorHelper {

struct DumpRequest {
    int32_t dumpLevel = 1; // 1 a normal dump, 2 with full memory
    const char* path = nullptr;
    // The thread the dump is about, with its registers at the fault or where
    // it asked for the dump.
    uint32_t threadId = 0;
    const ucontext_t* context = nullptr;
    const OV::ExceptionRecord* exception = nullptr;
};

// Writes a dump of the process to `path` at the current dump level, on the
// crash path's helper thread while the caller waits (on the caller's own
// thread when there is no helper). Returns true only when a dump was written;
// with dump level 0 nothing is attempted. The dump holds process memory, so
// only the owner may read it. Async-signal-safe.
bool saveDumpFile(const char* path);

// Writes the dump a request describes; true when it was written.
bool writeMiniDump(const DumpRequest& request);

} // namespace CriticalErrorHelper
