#include "cstdmf/ov_snprintf.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {
constexpr size_t bufferSize = 1024;
}

int ov_snprintf(char* buffer, size_t count, const char* format, ...)
{
    const size_t limit = std::min(count, bufferSize - 1);
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, limit + 1, format, args);
    va_end(args);
    if (length < 0) {
        buffer[0] = '\0';
        return -1;
    }
    return static_cast<size_t>(length) > limit ? -1 : length;
}
