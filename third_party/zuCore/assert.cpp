#include "zuCore/assert.h"

namespace ZU {

std::atomic<AssertionHandler> assertionHandler{nullptr};

void assertTrap()
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("int3");
#endif
    __builtin_trap();
}

void assertionFailed(const char* expression, const char* file, std::uint64_t line, const char* function)
{
    const AssertionHandler handler = assertionHandler.load(std::memory_order_acquire);
    if (handler == nullptr)
        assertTrap();
    handler(expression, file, line, function);
}

} // namespace ZU
