#pragma once

// Timed script callbacks: Orvane.callback(delay, callable) calls the
// callable once, with no arguments, at least `delay` seconds of application
// time later, when the script task next runs its callback queue;
// Orvane.cancelCallback(id) withdraws one that has not run yet.

#include "cstdmf/callback_manager.h"
#include "pyscript/script_object.h"

namespace Script {

// The script task's callback queue; set before the interpreter starts and
// cleared after it has stopped.
extern CallbackManager* callbackManager;

// Queues `callable` (taken over) to be called after `delay` seconds; a new
// reference to the script int of its id.
PyObject* scheduleCallback(double delay, ScriptObject callable);

// The queued work of a script callback: calls `callable` with `args`,
// reporting a failure under `errorText`, and never asks to run again.
CallbackManager::Callback buildCallback(ScriptObject callable, ScriptArgs args, const char* errorText);

} // namespace Script
