#pragma once

// What the script main-loop task does around the interpreter: it owns the
// scripts' callback queue on the application clock, starts the interpreter
// and imports the personality, ticks the time-driven providers and runs the
// queue once per frame, and stops the interpreter again, dropping the
// callbacks still queued while the interpreter still runs.

#include <memory>
#include <string>
#include <vector>

#include "cstdmf/callback_manager.h"

namespace Script {

class ScriptHost {
public:
    // `clock`: the application's running time in seconds.
    explicit ScriptHost(CallbackManager::Clock clock);
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // Starts the interpreter on the calling thread (which holds it
    // afterwards) and, when that succeeds, imports the personality. False
    // when the interpreter did not start.
    bool init(const std::vector<std::string>& paths, const char* componentName);

    // The frame's last steps: the time-driven providers advance by the
    // frame's time step (seconds), then queued callbacks that are due run.
    // The calling thread holds the interpreter.
    void update(float dTime = 0.f);

    // Stops the interpreter; the calling thread holds it. The host has no
    // callback queue afterwards.
    void fini();

    CallbackManager& callbacks() { return *callbacks_; }

private:
    std::unique_ptr<CallbackManager> callbacks_;
};

} // namespace Script
