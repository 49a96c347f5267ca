#pragma once

#include <cstdint>

namespace OV {

// One frame's timing, handed by reference to the module and every task.
// Per-frame work uses gameDt; only the interface movies advance with dt.
struct FrameStatistics {
    uint64_t startCounter = 0;
    uint64_t lastTimeCounter = 0;
    float dt = 0.f;           // real seconds since the previous time update
    float gameDt = 0.f;       // game seconds of this frame
    double pendingTime = 0.0; // added to the next gameDt, then zeroed
    double gameTime = 0.0;    // running sum of gameDt
    uint64_t lastFrameEndCounter = 0;
    uint64_t ticksPerFrame = 0; // at the FPS limit; 0 = unlimited
    uint64_t frameCount = 0;
    uint32_t fpsLimit = 0;
};

} // namespace OV
