#pragma once

#include "zuCore/string_builder.h"

#include <ucontext.h>

#include <cstddef>
#include <cstdint>

// Native call stacks as text, for crash reports: one line per frame with
// source file, line, module and function. Everything but init is
// async-signal-safe.
namespace StackTrace {

inline constexpr size_t maxFrames = 256;
// The size of the buffers describeAddress fills.
inline constexpr size_t textSize = 1024;

// Loads the symbol and line tables, once per process. Not safe in a signal
// handler: the crash handler's installation calls it early. Returns whether
// symbols are ready.
bool init();
bool symbolsReady();

// Stores up to maxFrames program counters of the stack of the calling thread
// (`threadId` 0 or its own id), innermost first; with `context`, from the
// instruction the thread was interrupted at. Another thread's stack cannot
// be walked: 0 frames. Before init, 0 frames.
size_t capture(uintptr_t* frames, uint32_t threadId, const ucontext_t* context = nullptr);

// Describes a code address: "module!function" into `symbolText` (with the
// address in place of an unknown function), the source file into `file` and
// its line into `line`, each of which may be null; buffers of textSize
// bytes. Without line information the file is empty and the line 0. Returns
// whether the function's name was found.
bool describeAddress(uintptr_t address, char* symbolText, char* file, int* line);

// Writes the trace: a header naming the thread ("Current thread" for 0 or the
// calling thread), then "file(line) : module!function" per frame except the
// two outermost. Writes nothing before init.
void formatTrace(const uintptr_t* frames, size_t count, uint32_t threadId, ZU::StringBuilder& out);

} // namespace StackTrace
