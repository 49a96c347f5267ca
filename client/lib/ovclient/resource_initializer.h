#pragma once

// The engine configuration in two stages: "resources.xml" fills every
// registered configuration value, one of which names the engine
// configuration file; that file becomes the root the program reads. On the
// way the profile folder is mounted and the local preferences are opened.

#include <string>

#include "ovapp/app_options.h"
#include "resmgr/data_section.h"

namespace OV {

class OVResourceInitializer {
public:
    explicit OVResourceInitializer(const AppOptions& options) : options_(options) {}

    // The engine configuration root, never empty: every failure is fatal
    // ("Could not find resources.xml, ...", "Could not load config file:
    // %s!").
    DataSectionPtr initConfig();

private:
    const AppOptions& options_;
};

// The configured names of the engine and the scripts configuration files.
const std::string& engineConfigFile();
const std::string& scriptsConfigFile();

} // namespace OV
