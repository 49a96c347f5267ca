#pragma once

namespace OV {

// The client's start-up, run and shutdown on the main thread; returns the
// process exit code.
int OVWinMain();

} // namespace OV
