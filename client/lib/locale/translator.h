#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Translates text keys into the user's language. Keys begin with "IDS_";
// every other text passes through unchanged. The message catalogues are
// gettext ".mo" files in the resource folder "texts/<locale>/LC_MESSAGES":
// one main text domain plus every further catalogue found beside it, each
// read through the resource manager on the first lookup that needs it.
namespace Locale {

// Keys of this many characters or more are refused.
inline constexpr size_t keyLimit = 128;
// Locale and domain names must be shorter than this.
inline constexpr size_t nameLimit = 16;

// Sets the locale, the main domain and the catalogue folder (the program's
// folder followed by textPath) and finds the further domains. Called once at
// start-up, before texts are translated. Does nothing when the locale or the
// domain is too long, or when the locale is not a plain name (letters, '_'
// and '-' only), since it becomes part of resource paths.
void initGettext(const char* locale, const char* textPath, const char* domain);

// The translation of key (owned by its loaded catalogue and valid for the
// rest of the run), or key itself when it is no key, is too long, or no
// domain translates it. A later further domain overrides earlier domains and
// the main one.
const char* translate(const char* key);

// The same, in the plural form that the catalogue's own rule chooses for n.
const char* translatePlural(const char* key, uint32_t n);

// The locale whose catalogues are read.
std::string currentLocale();

// Switches to another locale's catalogues; refuses (false, with a log line) a
// name that is too long or holds anything but letters, '_' and '-'.
bool setCurrentLocale(std::string_view locale);

// The further domains in the order initGettext found them.
std::vector<std::string> extraDomains();

// The catalogue file reader: the bytes of the catalogue at path (a file path
// as the catalogue loader builds it below the catalogue folder), read as the
// resource that starts at its last "texts" component; empty, after a log
// line, when there is none.
std::vector<char> provideGettextWithFile(const std::string& path);

} // namespace Locale
