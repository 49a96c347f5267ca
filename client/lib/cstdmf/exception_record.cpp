#include "cstdmf/exception_record.h"

#include "dbghelp/stack_walk.h"

#include <unistd.h>

namespace OV {
namespace {

// A fault this close below the stack pointer is the stack running into its
// guard page.
constexpr uintptr_t stackOverflowReach = 64 * 1024;

uintptr_t accessOperation(const ucontext_t& context)
{
#if defined(__x86_64__)
    // The page-fault error code: bit 1 a write, bit 4 an instruction fetch.
    const auto error = static_cast<uint64_t>(context.uc_mcontext.gregs[REG_ERR]);
    if ((error & 0x10) != 0)
        return accessExecute;
    return (error & 0x2) != 0 ? accessWrite : accessRead;
#else
    (void)context;
    return accessRead;
#endif
}

uintptr_t stackPointer(const ucontext_t& context)
{
#if defined(__x86_64__)
    return static_cast<uintptr_t>(context.uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(context.uc_mcontext.sp);
#endif
}

uint32_t codeOf(int signal, const siginfo_t& info, const ucontext_t& context)
{
    switch (signal) {
    case SIGSEGV: {
        const auto address = reinterpret_cast<uintptr_t>(info.si_addr);
        const uintptr_t stack = stackPointer(context);
        if (address < stack + 256 && address + stackOverflowReach > stack)
            return exceptionStackOverflow;
        return exceptionAccessViolation;
    }
    case SIGBUS:
        return info.si_code == BUS_ADRALN ? exceptionDatatypeMisalignment : exceptionInPageError;
    case SIGILL:
        return info.si_code == ILL_PRVOPC || info.si_code == ILL_PRVREG ? exceptionPrivilegedInstruction
                                                                        : exceptionIllegalInstruction;
    case SIGFPE:
        switch (info.si_code) {
        case FPE_INTDIV:
            return exceptionIntegerDivideByZero;
        case FPE_INTOVF:
            return exceptionIntegerOverflow;
        case FPE_FLTDIV:
            return exceptionFloatDivideByZero;
        case FPE_FLTOVF:
            return exceptionFloatOverflow;
        case FPE_FLTUND:
            return exceptionFloatUnderflow;
        case FPE_FLTRES:
            return exceptionFloatInexactResult;
        case FPE_FLTSUB:
            return exceptionFloatDenormalOperand;
        default:
            return exceptionFloatInvalidOperation;
        }
    case SIGTRAP:
        return info.si_code == TRAP_TRACE ? exceptionSingleStep : exceptionBreakpoint;
    default:
        return 0;
    }
}

} // namespace

ExceptionRecord exceptionFromSignal(int signal, const siginfo_t& info, const ucontext_t& context)
{
    ExceptionRecord record;
    record.code = codeOf(signal, info, context);
    record.address = dbghelp::instructionPointer(context);
    record.signal = signal;
    record.signalCode = info.si_code;
    record.threadId = static_cast<uint32_t>(::gettid());
    if (record.code == exceptionAccessViolation || record.code == exceptionStackOverflow ||
        record.code == exceptionInPageError) {
        record.numberParameters = 2;
        record.information[0] = accessOperation(context);
        record.information[1] = reinterpret_cast<uintptr_t>(info.si_addr);
    }
    return record;
}

} // namespace OV

const char* exceptionName(uint32_t code)
{
    switch (code) {
    case OV::exceptionBreakpoint:
        return "EXCEPTION_BREAKPOINT";
    case OV::exceptionAccessViolation:
        return "EXCEPTION_ACCESS_VIOLATION";
    case OV::exceptionInvalidHandle:
        return "EXCEPTION_INVALID_HANDLE";
    case OV::exceptionIllegalInstruction:
        return "EXCEPTION_ILLEGAL_INSTRUCTION";
    case OV::exceptionPrivilegedInstruction:
        return "EXCEPTION_PRIV_INSTRUCTION";
    case OV::exceptionStackOverflow:
        return "EXCEPTION_STACK_OVERFLOW";
    default:
        return "EXCEPTION";
    }
}

const char* accessOperationName(uintptr_t operation)
{
    switch (operation) {
    case OV::accessRead:
        return "Read";
    case OV::accessWrite:
        return "Write";
    case OV::accessExecute:
        return "Data Execution";
    default:
        return "Unknown";
    }
}
