// Parses arbitrary version texts: no crash, and what parses prints back to a
// text that parses to an equal version.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kpz_api/version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KPZ::Version version;
    if (KPZ::Version::parse(std::string_view(reinterpret_cast<const char*>(data), size), version)) {
        KPZ::Version again;
        if (!KPZ::Version::parse(version.text(), again) || !(again == version)) {
            __builtin_trap();
        }
    }
    return 0;
}
