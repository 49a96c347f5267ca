#include "zuCore/string_builder.h"

#include "zuCore/assert.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace ZU {

StringBuilder::StringBuilder(char* buffer, std::size_t capacity) : buffer(buffer), length(0), capacity(capacity)
{
    ZU_ASSERT(capacity >= 1);
    buffer[0] = '\0';
}

void StringBuilder::appendf(const char* format, ...)
{
    if (length + 1 >= capacity)
        return;
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer + length, capacity - length, format, args);
    va_end(args);
    if (written > 0)
        length = std::min(length + static_cast<std::size_t>(written), capacity - 1);
    else
        buffer[length] = '\0';
}

} // namespace ZU
