#include "ovclient/client_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "cstdmf/tests/scoped_capture.h"
#include "platform/i_platform.h"

namespace OV {
namespace {

// A store back-end that reports one language and counts the questions.
class LanguageBackend final : public platform::IPlatform {
public:
    LanguageBackend(int kind, std::string value) : language_{kind, std::move(value)} {}

    void preInit(const platform::PlatformLogSinks&) override {}
    bool init(const platform::PlatformServices&) override { return true; }
    void postInit(const platform::PlatformWindowContext&) override {}
    void fini() override {}
    void update(double) override {}
    platform::PlatformLanguage getLanguage() const override
    {
        ++asked;
        return language_;
    }

    mutable int asked = 0;

private:
    platform::PlatformLanguage language_;
};

// Sets LANG for the scope.
class ScopedLang {
public:
    explicit ScopedLang(const char* value)
    {
        if (const char* old = std::getenv("LANG")) {
            old_ = old;
        }
        value ? setenv("LANG", value, 1) : unsetenv("LANG");
    }
    ~ScopedLang() { old_ ? setenv("LANG", old_->c_str(), 1) : unsetenv("LANG"); }

private:
    std::optional<std::string> old_;
};

LocalizationConfig mappedConfig()
{
    LocalizationConfig config;
    config.localeId = "fr";
    config.languages = {{"german", "de", "de-DE"}, {"english", "en", "en-US"}};
    return config;
}

TEST(ClientSettings, TheSystemLocaleComesFromTheUsersLanguageAndNeverFromTheStore)
{
    LanguageBackend store(platform::PlatformLanguage::SteamLanguage, "german");
    LocalizationConfig config = mappedConfig();
    config.localeId = "system";
    const struct {
        const char* lang;
        const char* locale;
    } cases[] = {{"de_DE.UTF-8", "de-DE"}, {"C", "en-US"}, {nullptr, "en-US"}, {"pt_BR", "pt-BR"}};
    for (const auto& c : cases) {
        const ScopedLang lang(c.lang);
        EXPECT_EQ(chooseLocale(config, &store), c.locale) << (c.lang ? c.lang : "unset");
    }
    EXPECT_EQ(store.asked, 0);
}

TEST(ClientSettings, StoreLanguagesAndLocalesMapThroughTheConfiguration)
{
    const LocalizationConfig config = mappedConfig();
    const struct {
        int kind;
        const char* value;
        const char* locale;
    } cases[] = {
        {platform::PlatformLanguage::SteamLanguage, "german", "de"},
        {platform::PlatformLanguage::SteamLanguage, "klingon", "en"},
        {platform::PlatformLanguage::Locale, "de-DE", "de"},
        {platform::PlatformLanguage::Locale, "es-MX", "es-MX"},
    };
    for (const auto& c : cases) {
        LanguageBackend store(c.kind, c.value);
        EXPECT_EQ(chooseLocale(config, &store), c.locale) << c.value;
    }
}

TEST(ClientSettings, WithoutAStoreLocaleTheConfiguredOneStays)
{
    const LocalizationConfig config = mappedConfig();
    for (const auto& store : {LanguageBackend(platform::PlatformLanguage::SteamLanguage, ""),
                              LanguageBackend(platform::PlatformLanguage::None, "german")}) {
        Logging::testing::ScopedCapture capture;
        EXPECT_EQ(chooseLocale(config, &store), "fr");
        const auto lines = capture.matching("does not provide");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, "Current Platform does not provide any locale\n");
        EXPECT_EQ(lines[0].level, Logging::Level::Warning);
    }
    EXPECT_EQ(chooseLocale(config, nullptr), "fr");
}

TEST(ClientSettings, TheWindowTitleIsTheTranslatedNameAlone)
{
    EXPECT_EQ(windowTitle(), u"IDS_VEMORIA_OF_SEAS") << "no catalogue: the key itself";
}

} // namespace
} // namespace OV
