#include "platform/platformmanager/app_type.h"

#include <filesystem>

#include "cstdmf/executable_path.h"
#include "cstdmf/log.h"
#include "platform/platformmanager/platform_manager.h"
#include "resmgr/xml_section.h"

namespace platform {

std::string getCurrentAppType()
{
    const PlatformManager* manager = PlatformManager::instance();
    std::string appType = manager ? manager->launchParameters().find("apptype").value_or("unknown") : "unknown";
    if (appType == "unknown") {
        appType = "full";
        const std::string path = OVUtil::getExecutableDirectory() + "app_type.xml";
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) {
            if (const XMLSectionPtr section = XMLSection::createFromFile(path)) {
                appType = section->readString("app_type", "full");
            }
        }
    }
    OV_LOGF(Logging::Level::Debug, nullptr, "Current app_type: %s \n", appType.c_str());
    return appType;
}

} // namespace platform
