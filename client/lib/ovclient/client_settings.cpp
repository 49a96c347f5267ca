#include "ovclient/client_settings.h"

#include <algorithm>
#include <cstdlib>

#include "cstdmf/log.h"
#include "cstdmf/string_conversion.h"
#include "locale/translator.h"
#include "platform/i_platform.h"
#include "platform/platformmanager/platform_manager.h"

namespace OV {
namespace {

const LocalizationConfig::Language* findLanguage(const LocalizationConfig& config,
                                                 std::string LocalizationConfig::Language::*field,
                                                 const std::string& value)
{
    const auto found =
        std::find_if(config.languages.begin(), config.languages.end(),
                     [&](const LocalizationConfig::Language& language) { return language.*field == value; });
    return found == config.languages.end() ? nullptr : &*found;
}

} // namespace

std::string systemUiLocale()
{
    const char* lang = std::getenv("LANG");
    std::string name = lang != nullptr ? lang : "";
    // "de_DE.UTF-8@euro": the language and the region only.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") {
        return "en-US";
    }
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

std::string chooseLocale(const LocalizationConfig& config, const platform::IPlatform* backend)
{
    if (config.localeId == "system") {
        return systemUiLocale();
    }
    const platform::PlatformLanguage language =
        backend != nullptr ? backend->getLanguage() : platform::PlatformLanguage{};
    switch (language.effectiveKind()) {
    case platform::PlatformLanguage::SteamLanguage: {
        const auto* entry = findLanguage(config, &LocalizationConfig::Language::full, language.value);
        const std::string locale = entry != nullptr ? entry->shortName : "en";
        OV_LOGF(Logging::Level::Debug, "Other", "Steam platform provided language \"%s\" -> \"%s\"\n",
                language.value.c_str(), locale.c_str());
        return locale;
    }
    case platform::PlatformLanguage::Locale: {
        const auto* entry = findLanguage(config, &LocalizationConfig::Language::egs, language.value);
        const std::string locale = entry != nullptr ? entry->shortName : language.value;
        OV_LOGF(Logging::Level::Debug, "Other", "Current Platform provided locale \"%s\"\n", locale.c_str());
        return locale;
    }
    default:
        OV_LOGF(Logging::Level::Warning, "Other", "Current Platform does not provide any locale\n");
        return config.localeId;
    }
}

std::string initLocalization(const LocalizationConfig& config)
{
    const platform::PlatformManager* manager = platform::PlatformManager::instance();
    const std::string locale = chooseLocale(config, manager != nullptr ? manager->current() : nullptr);
    // Without a text domain there is no catalogue to translate with.
    if (!config.textDomain.empty()) {
        Locale::initGettext(locale.c_str(), config.textPath.c_str(), config.textDomain.c_str());
    }
    return locale;
}

std::u16string windowTitle()
{
    std::u16string title;
    ov_utf8ToWideString(Locale::translate("IDS_VEMORIA_OF_SEAS"), title);
    return title;
}

void initWindowTitle(win32::HWND window)
{
    win32::SetWindowTextW(window, windowTitle());
}

} // namespace OV
