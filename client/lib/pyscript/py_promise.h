#pragma once

// Orvane.Promise(): a script-made result that completes one Orvane.Future.
// get_future() hands out the future once; set_value(v) or
// set_exception(type, value, traceback) completes it once, running its
// callback at once.

#include <optional>

#include "pyscript/future.h"
#include "pyscript/py_future.h"

namespace OV {

class PyPromise final : public PyObjectPlus {
public:
    PyPromise();

    PyObject* get_future();
    std::optional<Script::ApiError> set_value(ScriptObject value);
    std::optional<Script::ApiError> set_exception(ScriptObject type, ScriptObject value, ScriptObject traceback);

    static PyObject* _pyNew(PyTypeObject* type, PyObject* args, PyObject* kwargs);

    static PyTypeObject s_type_;

private:
    std::optional<Script::ApiError> satisfy(PyPromiseResult result);

    Promise<PyPromiseResult> promise_;
    bool futureRetrieved_ = false;
    bool satisfied_ = false;
};

} // namespace OV
