#pragma once

#include <cstdint>
#include <functional>

namespace Err {

// Receives failed checks: (type, expression, message, file, line, function).
using AssertionHandler = std::function<void(const char*, const char*, const char*, const char*, uint32_t, const char*)>;

// Hands a failed check to the handler and returns: the caller goes on. The
// library's handler does nothing.
void reportAssertion(const char* type, const char* expression, const char* file, uint32_t line, const char* function);

// Test seam: replaces the handler (an empty one restores the library's).
void setAssertionHandler(AssertionHandler handler);

} // namespace Err
