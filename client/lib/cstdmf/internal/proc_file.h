#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Readers of the small text files under /proc for code that may run in a
// signal handler: plain system calls into the caller's buffer, no allocation.
namespace OVUtil::Internal {

// Reads at most `capacity` bytes of the file; returns the text read, empty
// when the file cannot be read.
std::string_view readSmallFile(const char* path, char* buffer, size_t capacity);

// Finds the line "<key>: <number> ..." and reads its number; with `kiB` the
// number is taken as KiB and returned in bytes.
bool findFigure(std::string_view text, std::string_view key, uint64_t& value, bool kiB = true);

} // namespace OVUtil::Internal
