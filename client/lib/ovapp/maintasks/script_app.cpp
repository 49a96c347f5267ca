#include "ovapp/maintasks/script_app.h"

#include "ovapp/app.h"
#include "pyscript/personality.h"
#include "pyscript/provider_ticks.h"
#include "pyscript/py_callback.h"
#include "pyscript/script.h"
#include "pyscript/script_object.h"

namespace OV {

ScriptApp::ScriptApp(App& app, std::vector<std::string>& importPaths, InitHook initHook, FrameHook frameHook)
    : app_(app), importPaths_(std::move(importPaths)), initHook_(std::move(initHook)), frameHook_(std::move(frameHook)),
      callbacks_(std::make_unique<CallbackManager>([&app] { return app.stats.gameTime; }))
{
    importPaths.clear();
}

ScriptApp::~ScriptApp()
{
    if (Script::callbackManager == callbacks_.get()) {
        Script::callbackManager = nullptr;
    }
}

bool ScriptApp::init()
{
    Script::callbackManager = callbacks_.get();
    if (!Script::init(importPaths_, app_.name().c_str())) {
        return false;
    }
    if (initHook_ && !initHook_()) {
        return false;
    }
    if (app_.quitForced.load()) {
        return false;
    }
    return MainLoopTask::init();
}

void ScriptApp::update(const FrameStatistics& stats)
{
    frameHook_(stats);
    if (Script::isStarted()) {
        const ScriptObject personality = ScriptObject::steal(Personality::module());
        if (personality) {
            personality.callMethod("onFrameEnd", ScriptArgs::none(), ScriptErrorPrint("onFrameEnd"), true);
        }
    }
    Script::tickProviders(stats.gameDt);
    callbacks_->flush();
    callbacks_->process(callbacks_->time());
}

void ScriptApp::fini()
{
    if (!Script::isStarted()) {
        // Closed before the start-up completed: the personality hears of it
        // through onShutdown, as the client never started it.
        Personality::callOnShutdown();
    }
    Script::fini([this] {
        // Queued closures hold script references.
        if (Script::callbackManager == callbacks_.get()) {
            Script::callbackManager = nullptr;
        }
        callbacks_ = std::make_unique<CallbackManager>([this] { return app_.stats.gameTime; });
    });
    MainLoopTask::fini();
}

} // namespace OV
