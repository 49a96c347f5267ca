#pragma once

#include <string>

#include "resmgr/data_section.h"

namespace OV {

// The application's share of log set-up, run as it is constructed: decide
// whether this is an unattended machine, register the log categories (all
// of them pass with "debug/enableLoggingAssetMsg"), and attach the log file
// named by the engine configuration's "scriptLogger" section (defaults
// without one), which replays the start-up cache into it. Returns the log
// file's path.
std::string startAppLogging(const DataSectionPtr& config);

} // namespace OV
