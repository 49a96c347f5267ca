#pragma once

namespace Script {

// The per-frame advance of time-driven providers: every Vector4 provider of
// the tick list, then every matrix provider, in list order, by the frame's
// time step in seconds. Runs on the thread that holds the interpreter.
void tickProviders(float dTime);

} // namespace Script
