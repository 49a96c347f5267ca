#pragma once

// The test seam of the fake monitor library: one export, PyxFake_seam, hands
// the test the state below. The test sets the answers before loading, plays
// statuses, messages and events through the callbacks the client gave, and
// reads the calls the library received.

#include <cstdint>

#include "pyx_monitor/pyx_monitor_client.h"

namespace PyxMonitor {

struct FakeSeam {
    // Answers.
    int32_t apiVersion = -3;
    ClientLibStatus initResult = ClientLibStatus::OutprocessInitialization;
    // Played through the status callback while InitLib_Dyn runs, when set.
    bool statusOnInit = false;
    ClientLibStatus statusOnInitOld = ClientLibStatus::OutprocessInitialization;
    ClientLibStatus statusOnInitNew = ClientLibStatus::OutprocessEnabled;
    uint8_t raiseResult = 1;

    // What the client handed over.
    MessageCallback message = nullptr;
    StatusCallback status = nullptr;
    EventBeginFunction begin = nullptr;
    EventEndFunction end = nullptr;
    char configJson[65536] = {};

    // Calls received, each name followed by ' '.
    char calls[4096] = {};
    // The last RaiseAssertSync.
    char lastKind[64] = {};
    char lastMessage[256] = {};
    int32_t lastLine = 0;
    uint16_t lastCommentCapacity = 0;
};

using FakeSeamFn = FakeSeam* (*)();

} // namespace PyxMonitor
