#include "platform/host_queries.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "cstdmf/log.h"
#include "cstdmf/system_info.h"
#include "platform/platform_exports.h"

namespace platform {

OSType getOSType()
{
    const char* sysName = nullptr;
    const char* release = nullptr;
    if (!getHostVersionFromWine(&sysName, &release)) {
        return Windows;
    }
    std::string name = sysName ? sysName : "";
    OV_LOGF(Logging::Level::Debug, "PlatformManager", "Sys name obtained from Wine: %s\n", name.c_str());
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name.find("darwin") != std::string::npos ? MacOS : WineOther;
}

std::string getOSVersionText()
{
    const char* sysName = nullptr;
    const char* release = nullptr;
    if (getHostVersionFromWine(&sysName, &release)) {
        return fmt::format("{} {}", sysName ? sysName : "", release ? release : "");
    }
    const OsVersion version = getOsVerion();
    if (version.major != 0) {
        return fmt::format("{}.{}.{}", version.major, version.minor, version.build);
    }
    // No version query: the system probe's major and minor, no build.
    OVUtil::SystemInfo info;
    info.queryOSVersion();
    return fmt::format("{}.{}.0", info.osMajor(), info.osMinor());
}

} // namespace platform
