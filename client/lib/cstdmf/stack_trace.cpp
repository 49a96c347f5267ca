#include "cstdmf/stack_trace.h"

#include "dbghelp/stack_walk.h"
#include "dbghelp/symbols.h"

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace StackTrace {
namespace {

bool isCallingThread(uint32_t threadId)
{
    return threadId == 0 || threadId == static_cast<uint32_t>(::gettid());
}

} // namespace

bool init()
{
    return dbghelp::initializeSymbols();
}

bool symbolsReady()
{
    return dbghelp::symbolsInitialized();
}

__attribute__((noinline)) size_t capture(uintptr_t* frames, uint32_t threadId, const ucontext_t* context)
{
    if (!symbolsReady() || !isCallingThread(threadId))
        return 0;
    if (context != nullptr)
        return dbghelp::captureStack(frames, maxFrames, context);
    // The walk starts here; the trace starts at the caller.
    const size_t count = dbghelp::captureStack(frames, maxFrames);
    if (count == 0)
        return 0;
    std::copy(frames + 1, frames + count, frames);
    return count - 1;
}

bool describeAddress(uintptr_t address, char* symbolText, char* file, int* line)
{
    if (!symbolsReady())
        return false;
    if (file != nullptr || line != nullptr) {
        char fileName[textSize];
        int lineNumber = 0;
        if (!dbghelp::sourceLine(address, fileName, sizeof(fileName), lineNumber)) {
            fileName[0] = '\0';
            lineNumber = 0;
        }
        if (file != nullptr)
            ZU::StringBuilder(file, textSize).appendf("%s", fileName);
        if (line != nullptr)
            *line = lineNumber;
    }
    char function[textSize];
    const bool named = dbghelp::functionName(address, function, sizeof(function));
    if (!named)
        std::snprintf(function, sizeof(function), "0x%016" PRIXPTR, address);
    if (symbolText != nullptr) {
        char module[textSize];
        if (!dbghelp::modulePath(address, module, sizeof(module)))
            module[0] = '\0';
        ZU::StringBuilder(symbolText, textSize).appendf("%s!%s", dbghelp::fileNameOf(module), function);
    }
    return named;
}

void formatTrace(const uintptr_t* frames, size_t count, uint32_t threadId, ZU::StringBuilder& out)
{
    if (!symbolsReady())
        return;
    if (isCallingThread(threadId))
        out.appendf("Current thread #%u native trace:\n", threadId);
    else
        out.appendf("Thread #%u native trace:\n", threadId);
    // The two outermost frames are the thread's start-up code.
    for (size_t i = 0; i + 2 < count; ++i) {
        char symbol[textSize];
        char file[textSize];
        int line = 0;
        describeAddress(frames[i], symbol, file, &line);
        out.appendf("%s(%d) : %s\n", file, line, symbol);
    }
}

} // namespace StackTrace
