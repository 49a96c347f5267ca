#include "ovclient/resource_initializer.h"

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "ovclient/local_preferences.h"
#include "resmgr/auto_config.h"
#include "resmgr/file_systems_manager.h"
#include "resmgr/ov_resource.h"
#include "resmgr/pathed_filename.h"

namespace OV {
namespace {

constexpr const char* kBootstrapFile = "resources.xml";

// Registered before main, so that "resources.xml" fills them.
BasicAutoConfig<std::string> engineConfigXML("system/engineConfigXML");
BasicAutoConfig<std::string> scriptsConfigXML("system/scriptsConfigXML");

void configureFromBootstrap()
{
    if (AutoConfig::configureFromFile(kBootstrapFile)) {
        return;
    }
    // Only a mounted resource path has it: configure from its full path.
    std::string name = kBootstrapFile;
    const auto kind = OVResource::resolveToAbsolutePath(name);
    if (kind == FileType::Directory && !name.empty() && name.back() != '/') {
        name += '/';
    }
    if (!AutoConfig::configureFromFile(name)) {
        CRITICAL_MSG("Could not find resources.xml, which should contain the location of system resources!");
    }
}

} // namespace

const std::string& engineConfigFile()
{
    return engineConfigXML.value();
}
const std::string& scriptsConfigFile()
{
    return scriptsConfigXML.value();
}

DataSectionPtr OVResourceInitializer::initConfig()
{
    configureFromBootstrap();
    std::string fileName = engineConfigXML.value();
    if (!options_.configFile.empty()) {
        OV_LOGF(Logging::Level::Info, "App", "Loading engine configuration file '%s' from command line.\n",
                options_.configFile.c_str());
        fileName = options_.configFile;
    }
    const DataSectionPtr root = fileName.empty() ? nullptr : OVResource::openSection(fileName);
    if (!root || root->countChildren() == 0) {
        CRITICAL_MSG("Could not load config file: %s!", fileName.c_str());
    }
    const PathedFilename profile(root->openSection("profile"), "profile");
    // A profile folder that cannot be mounted is not reported.
    OVResource::instance()->fileSystemsManager->addFilesystem(profile.resolveName());
    // The local preferences start with their defaults until they have a
    // store of their own.
    LocalPreferences::instance();
    return root;
}

} // namespace OV
