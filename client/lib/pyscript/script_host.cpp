#include "pyscript/script_host.h"

#include "pyscript/personality.h"
#include "pyscript/provider_ticks.h"
#include "pyscript/py_callback.h"
#include "pyscript/script.h"

namespace Script {

ScriptHost::ScriptHost(CallbackManager::Clock clock) : callbacks_(std::make_unique<CallbackManager>(std::move(clock)))
{
}

ScriptHost::~ScriptHost()
{
    if (callbackManager == callbacks_.get()) {
        callbackManager = nullptr;
    }
}

bool ScriptHost::init(const std::vector<std::string>& paths, const char* componentName)
{
    callbackManager = callbacks_.get();
    if (!Script::init(paths, componentName)) {
        return false;
    }
    Personality::import();
    return true;
}

void ScriptHost::update(float dTime)
{
    tickProviders(dTime);
    callbacks_->flush();
    callbacks_->process(callbacks_->time());
}

void ScriptHost::fini()
{
    Script::fini([this] {
        // The queued closures hold script references.
        callbackManager = nullptr;
        callbacks_.reset();
    });
}

} // namespace Script
