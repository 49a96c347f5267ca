#include "resmgr/version_resource.h"

#include <atomic>
#include <cstdlib>

#include <fmt/format.h>

#include "ov_version_table.h"

namespace {

std::atomic<VersionResource::Source> testSource{nullptr};
std::atomic<int32_t> testLanguage{-1};

std::string blockName(const VersionResource::Translation& translation)
{
    return fmt::format("{:04x}{:04x}", translation.language, translation.codePage);
}

std::unique_ptr<VersionResource> buildTable()
{
    auto resource = std::make_unique<VersionResource>();
    const VersionResource::Translation translation{OV_VERSION_LANGUAGE, OV_VERSION_CODE_PAGE};
    resource->translations.emplace({translation});
    const std::string prefix = "\\StringFileInfo\\" + blockName(translation) + "\\";
    resource->strings.emplace(prefix + "ProductName", OV_VERSION_PRODUCT_NAME);
    resource->strings.emplace(prefix + "CompanyName", OV_VERSION_COMPANY_NAME);
    resource->strings.emplace(prefix + "ProductVersion", OV_VERSION_PRODUCT_VERSION);
    resource->strings.emplace(prefix + "FileVersion", OV_VERSION_FILE_VERSION);
    return resource;
}

// Language ids of the locales a player is likely to run; others read as
// US English, the system default.
uint16_t languageOfLocale(std::string_view locale)
{
    static constexpr std::pair<std::string_view, uint16_t> known[] = {
        {"en_US", 0x0409}, {"en_GB", 0x0809}, {"ru_RU", 0x0419}, {"de_DE", 0x0407},
        {"fr_FR", 0x040C}, {"pl_PL", 0x0415}, {"ja_JP", 0x0411}, {"zh_CN", 0x0804},
    };
    for (const auto& [name, language] : known) {
        if (locale.starts_with(name))
            return language;
    }
    return 0x0409;
}

} // namespace

const std::string* VersionResource::query(std::string_view path) const
{
    const auto it = strings.find(path);
    return it != strings.end() ? &it->second : nullptr;
}

std::unique_ptr<VersionResource> VersionResource::ofProgram()
{
    const Source source = testSource.load();
    return source != nullptr ? source() : buildTable();
}

void VersionResource::setSourceForTesting(Source source)
{
    testSource.store(source);
}

uint16_t VersionResource::threadLanguage()
{
    const int32_t forced = testLanguage.load();
    if (forced >= 0)
        return static_cast<uint16_t>(forced);
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return languageOfLocale(value);
    }
    return languageOfLocale({});
}

void VersionResource::setThreadLanguageForTesting(std::optional<uint16_t> language)
{
    testLanguage.store(language ? int32_t(*language) : -1);
}

std::string VersionResource::chooseLanguage(const std::vector<Translation>& translations, uint16_t threadLanguage)
{
    if (translations.empty())
        return {};
    for (const Translation& translation : translations) {
        if (translation.language == threadLanguage)
            return blockName(translation);
    }
    return blockName(translations.front());
}
