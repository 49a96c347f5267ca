#pragma once

// The script task: starts and stops the interpreter, owns the callback
// queue on the game clock, and runs the per-frame script chores at the end
// of every frame (the frame hook, the personality's onFrameEnd, the ticking
// providers and the due callbacks).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cstdmf/callback_manager.h"
#include "ovapp/maintasks/main_loop_task.h"

namespace OV {

class App;

class ScriptApp final : public MainLoopTask {
public:
    using InitHook = std::function<bool()>;
    using FrameHook = std::function<void(const FrameStatistics&)>;

    // The import paths and the hooks are moved in; the frame hook must not
    // be empty, the init hook may be.
    ScriptApp(App& app, std::vector<std::string>& importPaths, InitHook initHook, FrameHook frameHook);
    ~ScriptApp() override;

    bool init() override;
    void fini() override;
    void update(const FrameStatistics& stats) override;
    std::string name() const override { return "class OV::ScriptApp"; }

    CallbackManager& callbacks() { return *callbacks_; }

private:
    App& app_;
    std::vector<std::string> importPaths_;
    InitHook initHook_;
    FrameHook frameHook_;
    std::unique_ptr<CallbackManager> callbacks_;
};

} // namespace OV
