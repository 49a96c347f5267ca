#pragma once

// The platform manager: builds the back-end of this build's store or
// launcher, drives it through start-up, keeps the launch parameters and
// decides the client and account realms.

#include <memory>
#include <optional>
#include <string>

#include "platform/i_platform.h"
#include "resmgr/data_section.h"

namespace platform {

enum PlatformType : int {
    BUILD = 0,
    STEAM = 3,
    WINSTORE = 4,
    ZUCENTER = 5,
    EPIC_STORE = 6,
    VKPlay = 8,
};

// "PlatformType::BUILD" ... or "Unknown".
const char* platformTypeName(int code);

// The sinks handed to a back-end's preInit.
void logCallback(unsigned level, const char* text);
[[noreturn]] void criticalCallback(const char* text);

// What crash reports carry of the platform: the realms and the installation.
struct RealmInfo {
    std::string clientRealm;
    std::string accountRealm;
    std::string installationId;
};

class PlatformManager {
public:
    // Builds the back-end of `code` (the platform library's by default);
    // codes without one leave none.
    PlatformManager();
    explicit PlatformManager(int code);
    ~PlatformManager();
    PlatformManager(const PlatformManager&) = delete;
    PlatformManager& operator=(const PlatformManager&) = delete;

    // The published manager, null before publication and after destruction.
    static PlatformManager* instance();

    // Start-up, before the window: "apptype" from the switch (else
    // "unknown"), the parameters and preInit of the back-end, then its start
    // gate. True when this start must end. A code without a back-end ends
    // the start as a failed initialisation.
    bool preInitCurrentPlatform(const std::optional<std::string>& appType, const std::u16string& instanceName);
    // Once the engine configuration exists: initialises the back-end with the
    // services and publishes the manager; a failed back-end ends the start.
    void initCurrentPlatform(const PlatformServices& services);
    // Once the application object exists.
    void postInitCurrentPlatform(const PlatformWindowContext& context);

    // Adds the entry only when the key is absent.
    void addLaunchParameter(const std::string& key, const std::string& value);
    const LaunchParameters& launchParameters() const { return launchParameters_; }

    // The realm rules; returns the client realm.
    std::string initCurrentRealm(const DataSectionPtr& engineConfig, const DataSectionPtr& preferences,
                                 const std::string& realmFilePath);
    std::string getClientRealm() const;
    std::string getAccountRealm() const;
    bool isDefaultRealm() const { return isDefaultRealm_; }
    // Writes the realm for a later start (no line end); nothing without a
    // realm file.
    void saveCurrentRealm(const std::string& realm) const;
    std::string getInstallationId() const;
    // For the crash-report client's custom data, once the realms are decided.
    RealmInfo realmInfo() const { return {getClientRealm(), getAccountRealm(), getInstallationId()}; }

    int type() const { return type_; }
    // The Microsoft Store back-end runs as a store-installed package: the
    // store then handles the client's crashes, so the crash-report client
    // stays off.
    bool runsPackagedStore() const;
    IPlatform* current() const { return current_; }
    // The back-end when it is of class T, else null.
    template <typename T>
    T* backend() const
    {
        return dynamic_cast<T*>(current_);
    }

private:
    int type_;
    LaunchParameters launchParameters_;
    bool isDefaultRealm_ = true;
    PlatformServices services_{};
    std::string realmFilePath_;
    std::unique_ptr<IPlatform> backend_;
    IPlatform* current_ = nullptr;
};

} // namespace platform
