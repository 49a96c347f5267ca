#include "dbghelp/stack_walk.h"

#include <unwind.h>

namespace dbghelp {
namespace {

struct Walk {
    uintptr_t* frames;
    size_t capacity;
    size_t count;
    // Frames before the first one at this address are not stored (0: store
    // every frame after the walker's own).
    uintptr_t startAt;
    bool started;
};

_Unwind_Reason_Code storeFrame(_Unwind_Context* context, void* data)
{
    auto& walk = *static_cast<Walk*>(data);
    int beforeInstruction = 0;
    uintptr_t pc = _Unwind_GetIPInfo(context, &beforeInstruction);
    // The outermost frame reports no address (0 or all bits set).
    if (pc == 0 || pc == ~uintptr_t{0})
        return _URC_END_OF_STACK;
    // A return address points after the call; a frame interrupted by a signal
    // is at the instruction itself.
    if (beforeInstruction == 0)
        --pc;
    if (!walk.started) {
        // The first frame is captureStack itself.
        walk.started = walk.startAt == 0 || pc == walk.startAt;
        if (!walk.started || walk.startAt == 0)
            return _URC_NO_REASON;
    }
    walk.frames[walk.count++] = pc;
    return walk.count < walk.capacity ? _URC_NO_REASON : _URC_END_OF_STACK;
}

} // namespace

uintptr_t instructionPointer(const ucontext_t& context)
{
#if defined(__x86_64__)
    return static_cast<uintptr_t>(context.uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(context.uc_mcontext.pc);
#else
#error "instructionPointer: unsupported architecture"
#endif
}

uintptr_t stackPointer(const ucontext_t& context)
{
#if defined(__x86_64__)
    return static_cast<uintptr_t>(context.uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(context.uc_mcontext.sp);
#else
#error "stackPointer: unsupported architecture"
#endif
}

size_t captureStack(uintptr_t* frames, size_t capacity, const ucontext_t* context)
{
    if (capacity == 0)
        return 0;
    // The unwinder passes through the signal frame to the interrupted one,
    // which it reports at the very instruction.
    Walk walk{frames, capacity, 0, context != nullptr ? instructionPointer(*context) : 0, false};
    _Unwind_Backtrace(&storeFrame, &walk);
    if (context != nullptr && !walk.started) {
        // No way through the signal frame: the interrupted instruction is all
        // that is known.
        frames[0] = walk.startAt;
        return 1;
    }
    return walk.count;
}

} // namespace dbghelp
