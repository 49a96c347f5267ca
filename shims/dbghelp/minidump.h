#pragma once

#include <sys/types.h>
#include <ucontext.h>

#include <atomic>
#include <cstdint>

// Writes the process's dump in our own format (see minidump_format.md).
namespace dbghelp {

enum class DumpType : uint32_t {
    Normal = 0,         // registers, memory map and the stack of the thread
    WithFullMemory = 2, // registers, memory map and every readable region
};

// The fault a dump records, in the terms of the exception that describes it.
struct DumpException {
    uint32_t code = 0;
    int32_t signal = 0;
    int32_t signalCode = 0;
    uint32_t parameterCount = 0;
    uint64_t faultAddress = 0;
    uint64_t instructionAddress = 0;
    uint64_t parameters[2] = {};
};

struct DumpRequest {
    DumpType type = DumpType::Normal;
    // The thread the dump is about and its registers: at the fault, or where
    // it asked for the dump.
    pid_t threadId = 0;
    const ucontext_t* context = nullptr;
    const DumpException* exception = nullptr; // null when there was none
    // Counted up as the dump proceeds, for a watchdog; may be null.
    std::atomic<uint32_t>* progress = nullptr;
};

// Writes the dump to `fd`, which must be positioned at its start. Safe in a
// signal handler: plain system calls over static buffers, so one dump is
// written at a time. Unreadable memory ends its range early instead of
// faulting. False when the file could not be written.
bool writeMiniDump(int fd, const DumpRequest& request);

} // namespace dbghelp
