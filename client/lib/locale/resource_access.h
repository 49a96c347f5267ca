#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "resmgr/data_section.h"

namespace Locale {

// What the translator reads through the resource manager. The resource
// manager's start-up installs it; tests install their own.
struct Resources {
    // Catalogue files are read with its readBinary.
    DataSectionPtr root;
    // The entry names under a resource folder in every mounted location,
    // merged into one list sorted by name; empty when the folder exists nowhere.
    std::function<std::vector<std::string>(std::string_view resourceFolder)> readDirectory;
    // The folder of the program's own files, ending with '/'.
    std::string applicationFolder;
};

// Without them, the translator sees an empty resource tree.
void setResources(Resources resources);

} // namespace Locale
