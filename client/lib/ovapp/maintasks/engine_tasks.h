#pragma once

// The engine's main-loop tasks beside the script task. Until their
// subsystems exist they start, stop and update without doing anything.

#include "ovapp/maintasks/main_loop_task.h"

namespace OV {

class App;

class CursorApp final : public MainLoopTask {
public:
    void update(const FrameStatistics&) override {}
    std::string name() const override { return "class OV::CursorApp"; }
};

class WorldApp final : public MainLoopTask {
public:
    explicit WorldApp(App&) {}
    // Registers the built-in visual-script node types.
    bool init() override;
    void update(const FrameStatistics&) override {}
    std::string name() const override { return "class OV::WorldApp"; }
};

} // namespace OV
