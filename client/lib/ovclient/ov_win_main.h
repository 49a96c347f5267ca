#pragma once

namespace OV {

// The client's start-up, run and shutdown on the main thread, for the
// arguments the program was started with; returns the process exit code.
int OVWinMain(int argc, const char* const* argv);

} // namespace OV
