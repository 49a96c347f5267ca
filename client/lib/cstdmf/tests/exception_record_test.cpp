#include "cstdmf/exception_record.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ExceptionRecordTest, NamesTheReportedCodes)
{
    const std::pair<uint32_t, const char*> cases[] = {
        {0x80000003, "EXCEPTION_BREAKPOINT"},
        {0xC0000005, "EXCEPTION_ACCESS_VIOLATION"},
        {0xC0000008, "EXCEPTION_INVALID_HANDLE"},
        {0xC000001D, "EXCEPTION_ILLEGAL_INSTRUCTION"},
        {0xC0000096, "EXCEPTION_PRIV_INSTRUCTION"},
        {0xC00000FD, "EXCEPTION_STACK_OVERFLOW"},
        {0xE06D7363, "EXCEPTION"},
        {0xC0000094, "EXCEPTION"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_STREQ(exceptionName(code), name) << std::hex << code;

    EXPECT_STREQ(accessOperationName(0), "Read");
    EXPECT_STREQ(accessOperationName(1), "Write");
    EXPECT_STREQ(accessOperationName(8), "Data Execution");
    EXPECT_STREQ(accessOperationName(2), "Unknown");
}

struct Fault {
    int signal;
    int code;
    uintptr_t address;
    uint64_t pageFaultError;
};

OV::ExceptionRecord recordOf(const Fault& fault)
{
    siginfo_t info;
    std::memset(&info, 0, sizeof(info));
    info.si_signo = fault.signal;
    info.si_code = fault.code;
    info.si_addr = reinterpret_cast<void*>(fault.address);
    ucontext_t context;
    std::memset(&context, 0, sizeof(context));
    context.uc_mcontext.gregs[REG_RIP] = 0x401000;
    context.uc_mcontext.gregs[REG_RSP] = 0x7ff000100000;
    context.uc_mcontext.gregs[REG_ERR] = static_cast<greg_t>(fault.pageFaultError);
    return OV::exceptionFromSignal(fault.signal, info, context);
}

TEST(ExceptionRecordTest, MapsFaultSignalsToExceptions)
{
    struct Case {
        Fault fault;
        uint32_t code;
        uint32_t parameters;
        uintptr_t operation;
    };
    const Case cases[] = {
        {{SIGSEGV, SEGV_MAPERR, 0x10, 0x6}, OV::exceptionAccessViolation, 2, OV::accessWrite},
        {{SIGSEGV, SEGV_MAPERR, 0x10, 0x4}, OV::exceptionAccessViolation, 2, OV::accessRead},
        {{SIGSEGV, SEGV_ACCERR, 0x401000, 0x15}, OV::exceptionAccessViolation, 2, OV::accessExecute},
        {{SIGSEGV, SEGV_ACCERR, 0x7ff0000ffff8, 0x6}, OV::exceptionStackOverflow, 2, OV::accessWrite},
        {{SIGBUS, BUS_ADRERR, 0x1000, 0x4}, OV::exceptionInPageError, 2, OV::accessRead},
        {{SIGBUS, BUS_ADRALN, 0x1001, 0}, OV::exceptionDatatypeMisalignment, 0, 0},
        {{SIGILL, ILL_ILLOPC, 0, 0}, OV::exceptionIllegalInstruction, 0, 0},
        {{SIGILL, ILL_PRVOPC, 0, 0}, OV::exceptionPrivilegedInstruction, 0, 0},
        {{SIGFPE, FPE_INTDIV, 0, 0}, OV::exceptionIntegerDivideByZero, 0, 0},
        {{SIGFPE, FPE_FLTINV, 0, 0}, OV::exceptionFloatInvalidOperation, 0, 0},
        {{SIGTRAP, TRAP_BRKPT, 0, 0}, OV::exceptionBreakpoint, 0, 0},
        {{SIGTRAP, TRAP_TRACE, 0, 0}, OV::exceptionSingleStep, 0, 0},
    };
    for (const Case& c : cases) {
        const OV::ExceptionRecord record = recordOf(c.fault);
        EXPECT_EQ(record.code, c.code) << c.fault.signal << "/" << c.fault.code;
        EXPECT_EQ(record.numberParameters, c.parameters) << std::hex << c.code;
        EXPECT_EQ(record.address, 0x401000u);
        EXPECT_EQ(record.signal, c.fault.signal);
        EXPECT_EQ(record.signalCode, c.fault.code);
        EXPECT_NE(record.threadId, 0u);
        if (c.parameters == 2) {
            EXPECT_EQ(record.information[0], c.operation) << std::hex << c.code;
            EXPECT_EQ(record.information[1], c.fault.address);
        }
    }
}

} // namespace
