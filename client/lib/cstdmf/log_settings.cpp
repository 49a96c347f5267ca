#include "cstdmf/log_settings.h"

#include <optional>
#include <string_view>

namespace Logging {
namespace {

// Made on first use, so it outlives everything that logs at exit.
std::optional<LogSettings>& settingsStorage()
{
    static std::optional<LogSettings> settings;
    return settings;
}

} // namespace

void initLogSettings()
{
    // Destroys any previous content first.
    settingsStorage().emplace();
}

LogSettings& logSettings()
{
    return settingsStorage().value();
}

void registerCategories()
{
    LogSettings& settings = logSettings();
    settings.defaultLevel = static_cast<int32_t>(Level::Notice);
    const std::pair<const char*, Level> table[] = {
        {"Script", Level::Info},          {"Print", Level::Info},           {"Screenshot", Level::Info},
        {"Scaleform Trace", Level::Info}, {"Ravlet", Level::Info},          {"Gameface", Level::Info},
        {"Localization", Level::Info},    {"XmppChat", Level::Info},        {"Gloox", Level::Info},
        {"Vivox", Level::Trace},          {"EmbeddedTexture", Level::Info},
    };
    for (const auto& [category, level] : table) {
        setCategoryLevel(category, level);
    }
    settings.configured = true;
}

void setCategoryLevel(const std::string& category, Level level)
{
    if (category.empty()) {
        return;
    }
    logSettings().categoryLevels.insert_or_assign(category, static_cast<int32_t>(level));
}

bool shouldLogCategory(Level level, const char* category)
{
    const LogSettings& settings = logSettings();
    if (settings.logEverything) {
        return true;
    }
    int32_t threshold = settings.defaultLevel;
    if (category != nullptr && *category != '\0') {
        const auto found = settings.categoryLevels.find(std::string_view(category));
        if (found != settings.categoryLevels.end()) {
            threshold = found->second;
        }
    }
    return static_cast<int32_t>(level) >= threshold;
}

} // namespace Logging
