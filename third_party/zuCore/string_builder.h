#pragma once

#include <cstddef>

namespace ZU {

// A caller-owned text buffer that printf-style appends fill up to its
// capacity: text that does not fit is cut, and the buffer always stays
// NUL-terminated. The capacity counts the terminator and is at least 1.
struct StringBuilder {
    char* buffer;
    std::size_t length;   // bytes of text, without the terminator
    std::size_t capacity; // bytes of buffer, with the terminator

    StringBuilder(char* buffer, std::size_t capacity);

    void appendf(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

} // namespace ZU
