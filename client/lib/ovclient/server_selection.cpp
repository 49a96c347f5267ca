#include "ovclient/server_selection.h"

#include <algorithm>
#include <optional>

#include "ovclient/client_cfg.h"
#include "ovclient/graphics_presets.h"
#include "ovclient/local_preferences.h"
#include "ovclient/resource_initializer.h"
#include "ovclient/stored_credentials.h"
#include "ovclient/url_config.h"
#include "platform/platformmanager/platform_manager.h"
#include "resmgr/ov_resource.h"

namespace OV {
namespace {

// Stores and launchers log the player in themselves.
bool isStorePlatform(int type)
{
    return type == 3 || type == 4 || type == 5 || type == 6 || type == 8;
}

// The monitor of the stored window; a window never placed opens on the
// primary monitor.
win32::HMONITOR dialogMonitor(const DevicePreferences& device)
{
    const win32::RECT rect{device.windowedPositionX, device.windowedPositionY,
                           device.windowedPositionX + device.windowedWidth,
                           device.windowedPositionY + device.windowedHeight};
    const DevicePreferences defaults;
    const bool neverPlaced = device.windowedPositionX == defaults.windowedPositionX &&
                             device.windowedPositionY == defaults.windowedPositionY &&
                             device.windowedWidth == defaults.windowedWidth &&
                             device.windowedHeight == defaults.windowedHeight;
    return win32::MonitorFromRect(&rect,
                                  neverPlaced ? win32::MONITOR_DEFAULTTOPRIMARY : win32::MONITOR_DEFAULTTONEAREST);
}

void fetch(const ServerSelectionHost& host)
{
    if (host.fetchUrlData) {
        host.fetchUrlData();
    }
}

int askDialog(const ServerSelectionHost& host, LoginDialogData& data, win32::HMONITOR monitor)
{
    return host.dialog ? host.dialog(data, monitor) : kDialogCancel;
}

} // namespace

ServerSelectionHost ServerSelectionHost::current()
{
    ServerSelectionHost host;
    if (const platform::PlatformManager* manager = platform::PlatformManager::instance()) {
        host.platformType = manager->type();
    }
    host.fetchUrlData = [] { OV::fetchUrlData(); };
    // No hosts list and no dialog kit on this platform: the dialog is the
    // headless one, which answers with cancel.
    return host;
}

std::string scriptsConfigSpace()
{
    const std::string& path = scriptsConfigFile();
    const DataSectionPtr section = path.empty() ? nullptr : OVResource::openSection(path);
    return section ? section->readString("space") : std::string();
}

std::vector<std::string> publicMapsList()
{
    std::vector<std::string> maps;
    const DataSectionPtr list = OVResource::openSection("mapsSettings.xml/publicMapsList");
    if (!list) {
        return maps;
    }
    const int count = list->countChildren();
    for (int i = 0; i < count; ++i) {
        const DataSectionPtr child = list->openChild(i);
        if (child && child->sectionName() == "map") {
            maps.push_back(child->readString("name"));
        }
    }
    return maps;
}

bool selectServer(const DataSectionPtr&, const std::string& presetName, bool fromWindow, bool offlineAllowed,
                  const ServerSelectionHost& host)
{
    ClientGlobals& globals = clientGlobals();
    if (!fromWindow) {
        if (globals.offline) {
            return true;
        }
        if (!globals.replayFileName.empty() || isStorePlatform(host.platformType)) {
            fetch(host);
            return true;
        }
    }
    LocalPreferences& preferences = LocalPreferences::instance();
    StoredCredentials credentials(preferences);
    if (!fromWindow && globals.loginName && globals.password && globals.server &&
        std::find(host.hostNames.begin(), host.hostNames.end(), *globals.server) != host.hostNames.end()) {
        globals.loginCredentialsChanged = true;
        credentials.setName(*globals.loginName);
        fetch(host);
        return true;
    }

    const std::vector<std::string> maps = publicMapsList();
    LoginDialogData data{host.hostNames,
                         credentials.recent(),
                         maps,
                         globals.server.value_or(credentials.activeServer()),
                         globals.loginName.value_or(credentials.name()),
                         globals.password.value_or(credentials.tokenPlaceholder()),
                         scriptsConfigSpace(),
                         presetName,
                         offlineAllowed};
    const int answer = askDialog(host, data, dialogMonitor(preferences.device));
    if (answer == kDialogCancel) {
        return false;
    }
    if (!data.preset.empty()) {
        preferences.graphicsPreset = presetCodeFromText(data.preset);
    }
    if (answer == kDialogStartOffline) {
        globals.offline = true;
        if (!data.space.empty()) {
            globals.offlineSpace = data.space;
        }
        return true;
    }
    if (answer != kDialogLogin) {
        return false;
    }
    globals.server = data.server;
    globals.loginName = data.username;
    globals.password = data.password;
    credentials.setActiveServer(data.server);
    credentials.setName(data.username);
    globals.loginCredentialsChanged = credentials.dirty() || data.password != credentials.tokenPlaceholder();
    fetch(host);
    return true;
}

} // namespace OV
