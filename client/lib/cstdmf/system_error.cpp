#include "cstdmf/system_error.h"

#include <cstring>

namespace OVUtil {

char systemErrorText[SystemErrorTextSize] = {};

bool formatSystemError(int code)
{
    // strerrordesc_np, unlike strerror, neither depends on the locale nor
    // invents a text for codes the system does not know.
    const char* description = strerrordesc_np(code);
    if (description == nullptr)
        return false;
    const std::size_t length = std::strlen(description);
    if (length + 2 > SystemErrorTextSize)
        return false;
    std::memcpy(systemErrorText, description, length);
    systemErrorText[length] = '\n';
    systemErrorText[length + 1] = '\0';
    return true;
}

} // namespace OVUtil
