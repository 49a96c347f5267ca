#pragma once

// The store platform along the start-up road: the host check, then the
// platform manager from its pre-initialisation to shutdown.

#include <optional>
#include <string>

#include "ovclient/client_cfg.h"
#include "platform/platformmanager/platform_manager.h"
#include "resmgr/data_section.h"

namespace OV {

// True (after telling the user) when this host is not supported: the start
// then ends with exit code 0.
bool refuseUnsupportedHost();

// The scripts configuration's say on the start: without a server when
// "server/online" is false, in its "space" when it names one. Values the
// command line set stay; no configuration changes nothing.
void applyScriptsConfig(const DataSectionPtr& scriptsConfig, ClientGlobals& globals);

// The manager from construction to shutdown: built, given "apptype" and
// pre-initialised with the back-end's start gate asked.
class PlatformScope {
public:
    explicit PlatformScope(const std::optional<std::string>& appType);
    ~PlatformScope() = default;
    PlatformScope(const PlatformScope&) = delete;
    PlatformScope& operator=(const PlatformScope&) = delete;

    // Another client runs: the start must end (exit code -1).
    bool shouldTerminate() const { return shouldTerminate_; }
    // Once the engine configuration is read: applies the scripts
    // configuration, initialises and publishes the platform and decides the
    // realms.
    void init(const DataSectionPtr& engineConfig);
    // Once the application exists.
    void postInit(const DataSectionPtr& engineConfig);
    platform::RealmInfo realmInfo() const { return manager_.realmInfo(); }
    // A store-installed package has its crashes handled by the store.
    bool runsPackagedStore() const { return manager_.runsPackagedStore(); }

private:
    platform::PlatformManager manager_;
    bool shouldTerminate_ = false;
};

} // namespace OV
