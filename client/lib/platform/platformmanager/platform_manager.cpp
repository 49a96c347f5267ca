#include "platform/platformmanager/platform_manager.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "cstdmf/string_conversion.h"
#include "platform/kpz_api_helper.h"
#include "platform/null_platform.h"
#include "platform/platform_exports.h"
#include "platform/vkp/vkp.h"
#include "platform/zueos/zu_epic_store.h"
#include "platform/zusteam/zusteam.h"
#include "platform/zuwinstore/win_store_system.h"
#include "winreg/registry.h"

namespace platform {
namespace {

PlatformManager* g_instance = nullptr;

constexpr const char* kCurrentRealm = "PLATFORM_CURRENT_REALM";
constexpr const char* kAccountRealm = "PLATFORM_ACCOUNT_REALM";
constexpr size_t kInstallationIdSize = 41;

std::unique_ptr<IPlatform> makeBackend(int code)
{
    switch (code) {
    case BUILD:
    case 2:
    case 9:
        return std::make_unique<NullPlatform>();
    case STEAM:
        return std::make_unique<zusteam::ZUSteam>();
    case WINSTORE:
        return std::make_unique<WinStoreSystem>();
    case ZUCENTER:
        return std::make_unique<kpz::KPZApiHelper>();
    case EPIC_STORE:
        return std::make_unique<zueos::ZUEpicStore>();
    case VKPlay:
        return std::make_unique<vkp::VKP>();
    default:
        // The other stores' back-ends are not part of this build.
        return nullptr;
    }
}

Logging::Level levelOf(unsigned level)
{
    return static_cast<Logging::Level>(level > 6 ? 6 : level);
}

std::string installationIdFromFile()
{
    const char* programData = std::getenv("ProgramData");
    if (!programData) {
        return {};
    }
    const std::string path = std::string(programData) + "/Quenlo/RavuRidevi/data/kpz_id.dat";
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return {};
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {};
    }
    std::string id(kInstallationIdSize, '\0');
    file.read(id.data(), static_cast<std::streamsize>(id.size()));
    id.resize(static_cast<size_t>(file.gcount()));
    return id;
}

// The launcher keeps the id as a narrow string of 40 characters and its NUL;
// anything of another length does not count.
std::string installationIdFromRegistry()
{
    WinReg::Value value;
    if (WinReg::queryValue(WinReg::Hive::CurrentUser, u"Software\\Quenlo\\Launcher", u"installation_id", value) != 0 ||
        value.type != WinReg::kString) {
        return {};
    }
    std::u16string wide(value.data.size() / 2, u'\0');
    for (size_t i = 0; i < wide.size(); ++i) {
        wide[i] = static_cast<char16_t>(value.data[2 * i] | (value.data[2 * i + 1] << 8));
    }
    if (const size_t end = wide.find(u'\0'); end != std::u16string::npos) {
        wide.resize(end);
    }
    std::string narrow;
    ov_wideToUtf8String(wide, narrow);
    if (narrow.size() + 1 != kInstallationIdSize) {
        return {};
    }
    return narrow;
}

} // namespace

const char* platformTypeName(int code)
{
    switch (code) {
    case BUILD:
        return "PlatformType::BUILD";
    case STEAM:
        return "PlatformType::STEAM";
    case WINSTORE:
        return "PlatformType::WINSTORE";
    case ZUCENTER:
        return "PlatformType::ZUCENTER";
    case EPIC_STORE:
        return "PlatformType::EPIC_STORE";
    case VKPlay:
        return "PlatformType::VKPlay";
    default:
        return "Unknown";
    }
}

void logCallback(unsigned level, const char* text)
{
    static constexpr Logging::SourceLocation location{nullptr, 0, nullptr, "Platform"};
    Logging::appLogger().logFormat(location, levelOf(level), "{}", text ? text : "");
}

void criticalCallback(const char* text)
{
    CRITICAL_MSG("Platform %s", text ? text : "");
}

PlatformManager::PlatformManager() : PlatformManager(getCurrentPlatform()) {}

PlatformManager::PlatformManager(int code) : type_(code), backend_(makeBackend(code)), current_(backend_.get()) {}

PlatformManager::~PlatformManager()
{
    if (g_instance == this) {
        g_instance = nullptr;
    }
    current_ = nullptr;
    backend_.reset();
}

PlatformManager* PlatformManager::instance()
{
    return g_instance;
}

bool PlatformManager::preInitCurrentPlatform(const std::optional<std::string>& appType,
                                             const std::u16string& instanceName)
{
    addLaunchParameter("apptype", appType.value_or("unknown"));
    OV_LOG(Logging::Level::Debug, "PlatformManager", "Preinit {}\n", platformTypeName(type_));
    if (!current_) {
        // Nothing could be driven through the start: fail as a back-end that
        // did not initialise.
        CRITICAL_MSG("Could not initialize platform manager( %s )!\n", platformTypeName(type_));
    }
    current_->setParameters(&launchParameters_);
    current_->preInit({&logCallback, &criticalCallback});
    std::u16string message;
    return current_->shouldTerminate(instanceName, message);
}

void PlatformManager::initCurrentPlatform(const PlatformServices& services)
{
    services_ = services;
    const bool initialised = current_ && current_->init(services_);
    g_instance = this;
    if (!initialised) {
        CRITICAL_MSG("Could not initialize platform manager( %s )!\n", platformTypeName(type_));
    }
}

void PlatformManager::postInitCurrentPlatform(const PlatformWindowContext& context)
{
    OV_LOG(Logging::Level::Debug, "PlatformManager", "Postinit {}\n", platformTypeName(type_));
    if (current_) {
        current_->postInit(context);
    }
}

void PlatformManager::addLaunchParameter(const std::string& key, const std::string& value)
{
    launchParameters_.add(key, value);
}

std::string PlatformManager::initCurrentRealm(const DataSectionPtr& engineConfig, const DataSectionPtr& preferences,
                                              const std::string& realmFilePath)
{
    const std::string configRealm = engineConfig ? engineConfig->readString("customization/currentRealm", "") : "";
    bool isDefault = true;
    std::string clientRealm = configRealm;
    std::string accountRealm = configRealm;
    switch (type_) {
    case STEAM:
    case EPIC_STORE:
        realmFilePath_ = realmFilePath;
        [[fallthrough]];
    case WINSTORE:
    case VKPlay: {
        const std::string preferencesRealm =
            preferences ? preferences->readString("customization/currentRealm", "unknown") : "unknown";
        const bool found = preferencesRealm != "unknown";
        isDefault = !found;
        if (getBuildType() == 1) {
            clientRealm = configRealm;
            accountRealm = found ? preferencesRealm : "";
        } else {
            clientRealm = found ? preferencesRealm : configRealm;
            accountRealm = clientRealm;
        }
        if (type_ == STEAM) {
            isDefault = false;
        }
        break;
    }
    case ZUCENTER:
        // The game center knows the realms once the player may log in there.
        if (const auto* center = backend<kpz::KPZApiHelper>();
            center && center->isInitialised() && center->isLoginEnabled()) {
            ov_wideToUtf8String(center->getClientRealm(), clientRealm);
            ov_wideToUtf8String(center->getAccountRealm(), accountRealm);
        }
        break;
    default:
        break;
    }
    isDefaultRealm_ = isDefault;
    addLaunchParameter(kCurrentRealm, clientRealm);
    addLaunchParameter(kAccountRealm, accountRealm);
    OV_LOG(Logging::Level::Info, "PlatformManager", "Client realm is '{}', account realm is '{}'. Is default = {}\n",
           clientRealm, accountRealm, isDefault ? "true" : "false");
    return clientRealm;
}

std::string PlatformManager::getClientRealm() const
{
    std::string realm;
    if (const auto found = launchParameters_.find(kCurrentRealm)) {
        realm = *found;
    } else {
        OV_LOG(Logging::Level::Error, "PlatformManager",
               "PlatformManager::getCurrentRealm realm was not set up correctly.\n");
    }
    OV_LOG(Logging::Level::Debug, "PlatformManager", "PlatformManager: got realm '{}'\n", realm);
    return realm;
}

bool PlatformManager::runsPackagedStore() const
{
    const auto* store = backend<WinStoreSystem>();
    return store && store->packaged;
}

std::string PlatformManager::getAccountRealm() const
{
    return launchParameters_.find(kAccountRealm).value_or("");
}

void PlatformManager::saveCurrentRealm(const std::string& realm) const
{
    if (realmFilePath_.empty()) {
        return;
    }
    std::ofstream file(realmFilePath_, std::ios::trunc);
    if (file) {
        file << realm;
    }
}

std::string PlatformManager::getInstallationId() const
{
    std::string id = installationIdFromFile();
    if (id.empty()) {
        id = installationIdFromRegistry();
    }
    return id;
}

} // namespace platform
