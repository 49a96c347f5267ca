#include "ovclient/platform_startup.h"

#include <cstdio>

#include "cstdmf/build_info.h"
#include "cstdmf/log.h"
#include "cstdmf/string_conversion.h"
#include "ovclient/resource_initializer.h"
#include "platform/host_queries.h"
#include "resmgr/ov_resource.h"
#include "resmgr/pathed_filename.h"
#include "win32/win32.h"

namespace OV {

bool refuseUnsupportedHost()
{
    if (platform::getOSType() != platform::MacOS) {
        return false;
    }
    const char* text = "Sorry, unsupported operating system: macOS support has been discontinued";
    OV_LOG(Logging::Level::Error, nullptr, "{}\n", text);
    std::fprintf(stderr, "%s\n", text);
    std::u16string wide;
    ov_utf8ToWideString(text, wide);
    win32::MessageBoxW(nullptr, wide, u"", 0);
    return true;
}

PlatformScope::PlatformScope(const std::optional<std::string>& appType)
{
    std::u16string instanceName;
    ov_utf8ToWideString(BuildInfo::productName(), instanceName);
    shouldTerminate_ = manager_.preInitCurrentPlatform(appType, instanceName);
}

void applyScriptsConfig(const DataSectionPtr& scriptsConfig, ClientGlobals& globals)
{
    if (!scriptsConfig) {
        return;
    }
    if (!globals.offline) {
        globals.offline = !scriptsConfig->readBool("server/online", true);
    }
    if (globals.offlineSpace.empty()) {
        globals.offlineSpace = scriptsConfig->readString("space", "");
    }
}

void PlatformScope::init(const DataSectionPtr& engineConfig)
{
    const std::string& scriptsConfigPath = scriptsConfigFile();
    applyScriptsConfig(scriptsConfigPath.empty() ? nullptr : OVResource::openSection(scriptsConfigPath),
                       clientGlobals());
    // The URL configuration and request manager come with their own start-up
    // step; until then a back-end gets no URL services.
    manager_.initCurrentPlatform({});
    const DataSectionPtr realmFile = engineConfig ? engineConfig->openSection("currentrealm") : nullptr;
    const PathedFilename realmFilePath(realmFile, "currentrealm.txt");
    manager_.initCurrentRealm(engineConfig, OVResource::openSection("preferences.xml"), realmFilePath.resolveName());
}

void PlatformScope::postInit(const DataSectionPtr& engineConfig)
{
    manager_.postInitCurrentPlatform({engineConfig, nullptr});
}

} // namespace OV
