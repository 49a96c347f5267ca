#include "zuCore/internal/allocator_assert.h"

#include "zuCore/assert.h"

#include <cstdio>

namespace ZU::internal {

void allocatorAssertionFailed(const char* expression, const char* file, int line)
{
    char text[256];
    std::snprintf(text, sizeof(text), "ASSERTION FAILED: %s\n%s : %d\n", expression, file, line);
    std::fputs(text, stderr);
    assertTrap();
}

} // namespace ZU::internal
