#include "pyscript/py_error_state.h"

#include <Python.h>

namespace OV {

void PyErrorState::fetch()
{
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    if (normalise_ && type != nullptr) {
        PyErr_NormalizeException(&type, &value, &traceback);
    }
    type_ = ScriptObject::steal(type);
    value_ = ScriptObject::steal(value);
    traceback_ = ScriptObject::steal(traceback);
}

void PyErrorState::restore() const
{
    PyObject* traceback = traceback_ && PyTraceBack_Check(traceback_.get()) ? traceback_.newRef() : nullptr;
    PyErr_Restore(type_.newRef(), value_.newRef(), traceback);
}

} // namespace OV
