#pragma once

// The fixed-size allocator reports a broken invariant itself, to standard
// error, and stops: it may run beneath the program's own fatal-error path,
// so it must not go through the assertion hook.
namespace ZU::internal {

[[noreturn]] void allocatorAssertionFailed(const char* expression, const char* file, int line);

} // namespace ZU::internal

#define ZU_ALLOCATOR_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::ZU::internal::allocatorAssertionFailed(#condition, __FILE__, __LINE__))
