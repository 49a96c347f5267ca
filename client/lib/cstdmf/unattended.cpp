#include "cstdmf/unattended.h"

#include <cstdlib>
#include <cstring>

namespace OV {

std::atomic<bool> forceUnattended{false};

namespace {

std::atomic<bool> modeSet{false};
std::atomic<long> utcOffset{0};

long currentUtcOffset()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    return localtime_r(&now, &local) != nullptr ? local.tm_gmtoff : 0;
}

bool checkUnattended()
{
    bool unattended = meansUnattended(std::getenv("OV_UNATTENDED_MACHINE"));
    if (forceUnattended.load()) {
        unattended = true;
    }
    if (unattended) {
        // Error modes of the system have no meaning here; what stays is the
        // flag that routes the last words to "debug.log".
        utcOffset.store(currentUtcOffset());
        modeSet.store(true);
    }
    return unattended;
}

} // namespace

bool meansUnattended(const char* value)
{
    return value != nullptr && std::strstr(value, "TRUE") != nullptr;
}

bool isUnattendedMachine()
{
    static const bool unattended = checkUnattended();
    return unattended;
}

bool unattendedModeSet()
{
    return modeSet.load();
}

long unattendedUtcOffset()
{
    return utcOffset.load();
}

} // namespace OV
