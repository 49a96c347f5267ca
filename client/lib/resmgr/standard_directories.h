#pragma once

#include <string>
#include <string_view>

// The user's standard directories. Each text is UTF-8 with '/' separators
// and a trailing '/', or empty when the directory is not available. The
// cached ones are looked up once per process; a failure stays cached.

// Asks the platform for a shell folder (made when missing); a failure is
// logged at INFO with `name` and gives an empty text.
std::string getStandardDirectoryPath(std::string_view name, int folderId);

// The roaming or local application-data directory (both looked up on the
// first request for either).
const std::string& getApplicationDataDirectory(bool roaming);
const std::string& getDocumentsDirectory();
const std::string& getPicturesDirectory();
