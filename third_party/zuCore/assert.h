#pragma once

#include <atomic>
#include <cstdint>

// The core library checks its preconditions with ZU_ASSERT but leaves the
// meaning of a failure to the program: a failed check goes to the installed
// handler (the client turns it into a fatal error), and only without one
// does it stop at a breakpoint.
namespace ZU {

using AssertionHandler = void (*)(const char* expression, const char* file, std::uint64_t line, const char* function);

// Installed by program start-up once the command line is parsed, cleared
// when start-up's main function leaves; null until then.
extern std::atomic<AssertionHandler> assertionHandler;

// Stops at a breakpoint instruction; never returns, even when a debugger
// resumes it.
[[noreturn]] void assertTrap();

// Reports a failed check to the handler, or traps without one. Returns only
// when a handler returns.
void assertionFailed(const char* expression, const char* file, std::uint64_t line, const char* function);

} // namespace ZU

#define ZU_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::ZU::assertionFailed(#condition, __FILE__, __LINE__, __func__))
