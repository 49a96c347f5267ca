#include "pyscript/py_callback.h"

#include <Python.h>

#include <cmath>

#include "pyscript/py_wrapper.h"

namespace Script {

CallbackManager* callbackManager = nullptr;

CallbackManager::Callback buildCallback(ScriptObject callable, ScriptArgs args, const char* errorText)
{
    return [callable = std::move(callable), args = std::move(args), errorText]() {
        // The result is not looked at; a failure is reported by the policy.
        callable.callFunction(args, ScriptObject(), ScriptErrorPrint(errorText));
        return callback::ScheduleDecision{false, 0.f};
    };
}

PyObject* scheduleCallback(double delay, ScriptObject callable)
{
    if (callbackManager == nullptr) {
        PyErr_SetString(PyExc_RuntimeError, "Orvane.callback: the script task has no callback queue");
        return nullptr;
    }
    // A negative or NaN delay means now.
    const double wait = delay > 0.0 ? delay : 0.0;
    const double due = callbackManager->time() + wait;
    const int32_t id =
        callbackManager->add(buildCallback(std::move(callable), ScriptArgs::none(), "Orvane.callback"), due);
    return PyInt_FromLong(id);
}

namespace {

PyObject* callback(double delay, ScriptObject callable)
{
    return scheduleCallback(delay, std::move(callable));
}

void cancelCallback(ScriptInt id)
{
    if (callbackManager != nullptr) {
        callbackManager->cancel(id.value);
    }
}

const ModuleFunction<&callback, "callback"> callbackLink("Orvane");
const ModuleFunction<&cancelCallback, "cancelCallback"> cancelCallbackLink("Orvane");

} // namespace

} // namespace Script
