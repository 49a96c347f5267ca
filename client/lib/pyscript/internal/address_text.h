#pragma once

#include <cinttypes>
#include <cstdio>
#include <string>

namespace Script {

// An address as the scripts' texts show it: "0x" and sixteen upper-case hex
// digits.
inline std::string addressText(const void* address)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016" PRIXPTR, reinterpret_cast<uintptr_t>(address));
    return text;
}

} // namespace Script
