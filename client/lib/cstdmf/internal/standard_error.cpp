#include "cstdmf/internal/standard_error.h"

#include <unistd.h>

#include <cstring>

namespace OVUtil::Internal {

void writeToStandardError(const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

} // namespace OVUtil::Internal
