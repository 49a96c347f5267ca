// The platform functions of Quenlo and the product constants of Orvane.
#include <Python.h>

#include <string>

#include "platform/host_queries.h"
#include "platform/platformmanager/app_type.h"
#include "platform/platformmanager/platform_manager.h"
#include "pyscript/py_module_link.h"
#include "pyscript/py_wrapper.h"

#ifndef OV_PLATFORM_CLIENT_ID
#error "OV_PLATFORM_CLIENT_ID is a setting of the build"
#endif

namespace platform {
namespace {

std::string getClientRegion()
{
    return "ru";
}

int getOS()
{
    return static_cast<int>(getOSType());
}

bool is64bitClient()
{
    return true;
}

// Before publication there is no manager and no realm.
std::string getClientRealm()
{
    const PlatformManager* manager = PlatformManager::instance();
    return manager ? manager->getClientRealm() : std::string();
}

std::string getAccountRealm()
{
    const PlatformManager* manager = PlatformManager::instance();
    return manager ? manager->getAccountRealm() : std::string();
}

std::string getInstallationId()
{
    const PlatformManager* manager = PlatformManager::instance();
    return manager ? manager->getInstallationId() : std::string();
}

const Script::ModuleFunction<&getCurrentAppType, "getCurrentAppType", "Other"> appTypeFunction("Quenlo");
const Script::ModuleFunction<&getClientRegion, "getClientRegion", "Other"> regionFunction("Quenlo");
const Script::ModuleFunction<&getOS, "getOS", "Other"> osFunction("Quenlo");
const Script::ModuleFunction<&getOSVersionText, "getOSVersion", "Other"> osVersionFunction("Quenlo");
const Script::ModuleFunction<&is64bitClient, "is64bitClient", "Other"> is64BitFunction("Quenlo");
const Script::ModuleFunction<&getClientRealm, "getClientRealm", "Other"> clientRealmFunction("Quenlo");
const Script::ModuleFunction<&getAccountRealm, "getAccountRealm", "Other"> accountRealmFunction("Quenlo");
const Script::ModuleFunction<&getInstallationId, "getInstallationId", "Other"> installationIdFunction("Quenlo");

PyObject* clientId()
{
    return PyString_FromString(OV_PLATFORM_CLIENT_ID);
}

PyObject* projectId()
{
    return PyString_FromString("vemo");
}

const PyModuleResultLink clientIdLink("Orvane", "PLATFORM_CLIENT_ID", &clientId);
const PyModuleResultLink projectIdLink("Orvane", "PLATFORM_PROJECT_ID", &projectId);

} // namespace
} // namespace platform
