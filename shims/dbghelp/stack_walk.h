#pragma once

#include <ucontext.h>

#include <cstddef>
#include <cstdint>

namespace dbghelp {

// Walks the calling thread's stack and stores one program counter per frame,
// innermost first: the instruction being executed, then for each caller an
// address inside its calling instruction (the return address minus one), so
// that line lookups name the call. With `context` (the one a signal handler
// received) the walk begins at the interrupted instruction and leaves out the
// handler's own frames. Returns the number of frames stored.
//
// Async-signal-safe: the unwinder finds its tables without locks, and nothing
// is allocated. Only the calling thread can be walked.
size_t captureStack(uintptr_t* frames, size_t capacity, const ucontext_t* context = nullptr);

// The program counter a context was interrupted at.
uintptr_t instructionPointer(const ucontext_t& context);
uintptr_t stackPointer(const ucontext_t& context);

} // namespace dbghelp
