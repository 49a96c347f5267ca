#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the stand-in capture library saw; the tests read it through
// "fakeRenderDocRecord".
struct FakeRenderDocRecord {
    int apiVersionAsked = 0;
    bool refuseVersion = false;
    int keyCalls = 0;
    int maskCalls = 0;
    int shutdowns = 0;
    std::string pathTemplate;
    // Captures are written at the next present: triggered frames wait
    // here until the test presents them.
    uint32_t pendingFrames = 0;
    std::vector<std::string> captures;

    void present()
    {
        for (; pendingFrames > 0; --pendingFrames) {
            captures.push_back(pathTemplate + "_frame" + std::to_string(captures.size()) + ".rdc");
        }
    }
    std::vector<std::string> launches; // command lines, "<none>" for none
    int32_t launchedProcessId = 0;
};

using FakeRenderDocRecordFunction = FakeRenderDocRecord* (*)();
