#pragma once

#include "ovclient/client.h"

namespace OV {

// The client's start-up, run and shutdown on the main thread, for the
// arguments the program was started with; returns the process exit code.
// The client's main-loop tasks come from `makeTasks`.
int OVWinMain(int argc, const char* const* argv, const TaskGroupFactory& makeTasks);

} // namespace OV
