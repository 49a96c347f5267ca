#pragma once

// The personality's start in the start-up job: the import (the script
// task's init hook) and the start once every task runs, and its fini at the
// client's shutdown.

#include "resmgr/data_section.h"

namespace OV {

// Imports the personality and calls its onInit(False); a personality that
// cannot be imported ends the start-up ("Could not load personality
// module").
bool importPersonality();

// Calls the personality's init with the scripts configuration, the engine
// configuration, the user preferences and the loading screen's view (None
// while there is no loading screen), imports it into __main__ and calls its
// start. Script errors are printed and the start goes on.
void startPersonality(const DataSectionPtr& scriptsConfig, const DataSectionPtr& engineConfig,
                      const DataSectionPtr& preferences);

// Calls the personality's fini, for a run whose personality was started.
void finiPersonality();

} // namespace OV
