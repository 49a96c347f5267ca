#pragma once

#include <cstddef>
#include <cstdint>

namespace OV {

inline constexpr std::size_t AssertionReportSize = 32768;

// The fatal text of a failed assertion: "ASSERTION FAILED: <expression>\n"
// then "<file>(<line>) in <function>\n" (without " in <function>" when the
// function name is empty), cut to fit `size` bytes with the terminator.
void formatAssertionReport(char* buffer, std::size_t size, const char* expression, const char* file, std::uint64_t line,
                           const char* function);

// The program's handler for ZU::assertionHandler: every failed assertion of
// the core library becomes a fatal error.
[[noreturn]] void reportAssertion(const char* expression, const char* file, std::uint64_t line, const char* function);

} // namespace OV
