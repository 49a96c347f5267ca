#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace OV {

// Start-up options handed as a whole to the resource initialiser and the
// application object. `resPaths` and `safeMode` form the argument record of
// the resource manager's start.
struct AppOptions {
    std::string configFile;
    int32_t frameHookOption = 0;
    std::string resPaths;
    bool safeMode = false;
    std::string optionsText;
    std::string selectionText;
    bool resetPreferences = false;
    bool redetectHardware = false;
    std::optional<int32_t> crashDumpLevel;
    const char* commandLine = "";
};

} // namespace OV
