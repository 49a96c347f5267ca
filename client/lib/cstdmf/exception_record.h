#pragma once

#include <signal.h>
#include <ucontext.h>

#include <cstdint>

// Faults arrive here as signals; the crash path speaks of them as the
// structured exceptions they stand for, with the same codes.
namespace OV {

inline constexpr uint32_t exceptionBreakpoint = 0x80000003;
inline constexpr uint32_t exceptionSingleStep = 0x80000004;
inline constexpr uint32_t exceptionDatatypeMisalignment = 0x80000002;
inline constexpr uint32_t exceptionAccessViolation = 0xC0000005;
inline constexpr uint32_t exceptionInPageError = 0xC0000006;
inline constexpr uint32_t exceptionInvalidHandle = 0xC0000008;
inline constexpr uint32_t exceptionIllegalInstruction = 0xC000001D;
inline constexpr uint32_t exceptionFloatDenormalOperand = 0xC000008D;
inline constexpr uint32_t exceptionFloatDivideByZero = 0xC000008E;
inline constexpr uint32_t exceptionFloatInexactResult = 0xC000008F;
inline constexpr uint32_t exceptionFloatInvalidOperation = 0xC0000090;
inline constexpr uint32_t exceptionFloatOverflow = 0xC0000091;
inline constexpr uint32_t exceptionFloatUnderflow = 0xC0000093;
inline constexpr uint32_t exceptionIntegerDivideByZero = 0xC0000094;
inline constexpr uint32_t exceptionIntegerOverflow = 0xC0000095;
inline constexpr uint32_t exceptionPrivilegedInstruction = 0xC0000096;
inline constexpr uint32_t exceptionStackOverflow = 0xC00000FD;

// The first parameter of an access violation.
inline constexpr uintptr_t accessRead = 0;
inline constexpr uintptr_t accessWrite = 1;
inline constexpr uintptr_t accessExecute = 8;

struct ExceptionRecord {
    uint32_t code = 0;
    uintptr_t address = 0; // of the faulting instruction
    uint32_t numberParameters = 0;
    // Access violations: the operation and the address accessed.
    uintptr_t information[2] = {};
    int32_t signal = 0;
    int32_t signalCode = 0;
    uint32_t threadId = 0; // the thread that faulted
};

struct ExceptionPointers {
    ExceptionRecord* record = nullptr;
    ucontext_t* context = nullptr;
};

// The exception a fault signal stands for. Async-signal-safe.
ExceptionRecord exceptionFromSignal(int signal, const siginfo_t& info, const ucontext_t& context);

} // namespace OV

// "EXCEPTION_ACCESS_VIOLATION" and the like for the codes the crash report
// names; "EXCEPTION" for any other.
const char* exceptionName(uint32_t code);

// "Read", "Write", "Data Execution" or "Unknown".
const char* accessOperationName(uintptr_t operation);
