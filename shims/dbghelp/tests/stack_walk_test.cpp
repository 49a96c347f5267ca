#include "dbghelp/stack_walk.h"
#include "dbghelp/symbols.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Read at run time, so that the compiler does not see the bad address.
volatile uintptr_t address16 = 0x10;

constexpr size_t maxFrames = 256;

std::string functionAt(uintptr_t address)
{
    char name[1024];
    return dbghelp::functionName(address, name, sizeof(name)) ? name : "";
}

struct Line {
    std::string file;
    int line = 0;
};

Line lineAt(uintptr_t address)
{
    char file[1024];
    Line found;
    if (dbghelp::sourceLine(address, file, sizeof(file), found.line))
        found.file = file;
    return found;
}

int callerLine = 0;

__attribute__((noinline)) size_t captureHere(uintptr_t* frames)
{
    const size_t count = dbghelp::captureStack(frames, maxFrames);
    asm volatile(""); // keeps the call from being a tail call
    return count;
}

__attribute__((noinline)) size_t callCapture(uintptr_t* frames)
{
    callerLine = __LINE__ + 1;
    const size_t count = captureHere(frames);
    asm volatile("");
    return count;
}

TEST(StackWalkTest, StartsAtTheCallerWithLinesOfTheCalls)
{
    ASSERT_TRUE(dbghelp::initializeSymbols());
    uintptr_t frames[maxFrames];
    const size_t count = callCapture(frames);
    ASSERT_GE(count, 3u);
    EXPECT_EQ(functionAt(frames[0]), "(anonymous namespace)::captureHere()");
    EXPECT_EQ(functionAt(frames[1]), "(anonymous namespace)::callCapture()");
    const Line call = lineAt(frames[1]);
    EXPECT_EQ(dbghelp::fileNameOf(call.file.c_str()), std::string("stack_walk_test.cpp"));
    EXPECT_EQ(call.line, callerLine);
}

TEST(StackWalkTest, StopsAtTheCapacity)
{
    uintptr_t frames[2];
    EXPECT_EQ(dbghelp::captureStack(frames, 2), 2u);
    EXPECT_EQ(dbghelp::captureStack(frames, 0), 0u);
}

sigjmp_buf afterFault;
uintptr_t faultFrames[maxFrames];
size_t faultFrameCount = 0;
uintptr_t faultInstruction = 0;
int faultLine = 0;

void captureFault(int, siginfo_t*, void* context)
{
    const auto* uc = static_cast<const ucontext_t*>(context);
    faultInstruction = dbghelp::instructionPointer(*uc);
    faultFrameCount = dbghelp::captureStack(faultFrames, maxFrames, uc);
    siglongjmp(afterFault, 1);
}

__attribute__((noinline)) void writeToAddress16()
{
    faultLine = __LINE__ + 1;
    *reinterpret_cast<volatile int*>(address16) = 1;
}

TEST(StackWalkTest, FromASignalContextStartsAtTheFaultingInstruction)
{
    ASSERT_TRUE(dbghelp::initializeSymbols());
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_sigaction = &captureFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGSEGV, &action, &previous), 0);
    if (sigsetjmp(afterFault, 1) == 0)
        writeToAddress16();
    sigaction(SIGSEGV, &previous, nullptr);

    ASSERT_GE(faultFrameCount, 2u);
    EXPECT_EQ(faultFrames[0], faultInstruction);
    EXPECT_EQ(functionAt(faultFrames[0]), "(anonymous namespace)::writeToAddress16()");
    EXPECT_EQ(lineAt(faultFrames[0]).line, faultLine);
    EXPECT_EQ(functionAt(faultFrames[1]),
              "(anonymous namespace)::StackWalkTest_FromASignalContextStartsAtTheFaultingInstruction_Test::TestBody()");
}

} // namespace
