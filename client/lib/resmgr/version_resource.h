#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The program's version resource: the string values ("ProductName",
// "CompanyName", "ProductVersion", "FileVersion") of each translation, and
// the list of translations. Here it is a table made at build time.
struct VersionResource {
    struct Translation {
        uint16_t language = 0;
        uint16_t codePage = 0;
    };

    // Absent when the resource has no translation list.
    std::optional<std::vector<Translation>> translations;
    // Values by "\StringFileInfo\<llllcccc>\<key>" (language and code page in
    // lower-case hexadecimal), the paths the version API is queried with.
    std::map<std::string, std::string, std::less<>> strings;

    // The value at a query path, or null.
    const std::string* query(std::string_view path) const;

    // The resource of the running program: the build's table, or what a test
    // installed. Null when the program has none.
    static std::unique_ptr<VersionResource> ofProgram();
    // Replaces where ofProgram takes its answer (null restores the build's).
    using Source = std::unique_ptr<VersionResource> (*)();
    static void setSourceForTesting(Source source);

    // The language id of the calling thread's locale.
    static uint16_t threadLanguage();
    static void setThreadLanguageForTesting(std::optional<uint16_t> language);

    // "llllcccc" of the first translation in the thread's language, else of
    // the first one; empty without translations.
    static std::string chooseLanguage(const std::vector<Translation>& translations, uint16_t threadLanguage);
};
