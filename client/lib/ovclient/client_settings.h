#pragma once

// Start-up settings of the client that turn configuration into running
// services: the interface locale and the main window's title.

#include <string>
#include <vector>

#include "win32/win32.h"

namespace platform {
class IPlatform;
}

namespace OV {

// The localisation configuration: the configured locale, where the message
// catalogues lie and how store languages map to locales. No configuration
// file is read yet: the client speaks English.
struct LocalizationConfig {
    struct Language {
        std::string full;      // a store's language name
        std::string shortName; // the locale
        std::string egs;       // a store's locale code
    };

    std::string localeId = "en";
    std::string textPath;
    std::string textDomain;
    std::vector<Language> languages;
};

// The user's interface language as a locale name ("de-DE"), from LANG;
// "en-US" when it is unset or "C".
std::string systemUiLocale();

// The locale to use: the system's for "system", else what the store
// back-end provides, else the configured one.
std::string chooseLocale(const LocalizationConfig& config, const platform::IPlatform* backend);

// Chooses the locale and starts message translation with it; answers it.
std::string initLocalization(const LocalizationConfig& config = {});

// The game's translated name, as the main window shows it.
std::u16string windowTitle();
void initWindowTitle(win32::HWND window);

} // namespace OV
