#pragma once

#include <string>
#include <string_view>

// Where the running program lives.
namespace OVUtil {

// The program's own path in UTF-8, or the empty string (logged) when it
// cannot be had or is 260 UTF-16 units or longer.
std::string getExecutablePathW();
// Its directory, ending with '/'.
std::string getExecutableDirectory();
// Its file name up to the first '.' ("app.x64.exe" gives "app").
std::string getExecutableName();

struct ModuleNameParts {
    std::u16string_view directory; // without a trailing separator
    std::u16string_view baseName;  // file name up to its last '.'
};
// Decided on the first call; the views stay valid for the whole process.
ModuleNameParts getModuleNameParts();

} // namespace OVUtil
