#include "pyscript/script_object.h"

#include <Python.h>

#include <string>

#include "cstdmf/log.h"
#include "pyscript/internal/address_text.h"

void ScriptErrorPrint::handleError() const
{
    if (message_ != nullptr) {
        OV_LOGF(Logging::Level::Error, "Other", "%s\n", message_);
    }
    PyErr_PrintEx(0);
    PyErr_Clear();
}

ScriptObject::ScriptObject(const ScriptObject& other) : object_(other.object_)
{
    Py_XINCREF(object_);
}

ScriptObject::~ScriptObject()
{
    Py_XDECREF(object_);
}

ScriptObject ScriptObject::borrow(PyObject* object)
{
    Py_XINCREF(object);
    return steal(object);
}

PyObject* ScriptObject::newRef() const
{
    Py_XINCREF(object_);
    return object_;
}

void ScriptObject::reset()
{
    Py_CLEAR(object_);
}

ScriptObject ScriptObject::callMethod(const char* name, const ScriptArgs& args, const ScriptErrorPrint& policy,
                                      bool allowMissing) const
{
    PyErr_Clear();
    ScriptObject method = steal(PyObject_GetAttrString(object_, name));
    if (!method) {
        if (allowMissing) {
            PyErr_Clear();
        } else {
            policy.handleError();
        }
        return {};
    }
    if (!PyCallable_Check(method.get())) {
        PyErr_SetString(PyExc_TypeError, "Function is not callable");
        policy.handleError();
        return {};
    }
    ScriptObject result = steal(PyObject_Call(method.get(), args ? args.get() : ScriptArgs::none().get(), nullptr));
    if (!result) {
        policy.handleError();
    }
    return result;
}

ScriptObject ScriptObject::callFunction(const ScriptArgs& args, const ScriptObject& kwargs,
                                        const ScriptErrorPrint& policy) const
{
    if (object_ == nullptr || !PyCallable_Check(object_)) {
        PyErr_SetString(PyExc_TypeError, "Function is not callable");
        policy.handleError();
        return {};
    }
    ScriptObject result = steal(PyObject_Call(object_, args ? args.get() : ScriptArgs::none().get(), kwargs.get()));
    if (!result) {
        policy.handleError();
    }
    return result;
}

ScriptObject ScriptObject::callFunction(const ScriptArgs& args, const ScriptErrorPrint& policy) const
{
    return callFunction(args, ScriptObject(), policy);
}

ScriptArgs ScriptArgs::none()
{
    // The interpreter shares one empty tuple; asking for it is cheap.
    return steal(PyTuple_New(0));
}

namespace Script {

namespace {

// str(object) as bytes; empty when the conversion fails (its error cleared).
std::string textOf(PyObject* object)
{
    PyObject* text = PyObject_Str(object);
    if (text == nullptr) {
        PyErr_Clear();
        return {};
    }
    std::string result;
    if (PyString_Check(text)) {
        result.assign(PyString_AS_STRING(text), size_t(PyString_GET_SIZE(text)));
    } else if (PyUnicode_Check(text)) {
        if (PyObject* encoded = PyUnicode_AsEncodedString(text, nullptr, nullptr)) {
            result.assign(PyString_AS_STRING(encoded), size_t(PyString_GET_SIZE(encoded)));
            Py_DECREF(encoded);
        } else {
            PyErr_Clear();
        }
    }
    Py_DECREF(text);
    return result;
}

} // namespace

PyObject* ask(PyObject* function, PyObject* args, const char* errorPrefix, bool allowNullFunction)
{
    if (PyErr_Occurred() && !(function == nullptr && allowNullFunction)) {
        PyErr_PrintEx(0);
    }

    PyObject* result = nullptr;
    if (function != nullptr && args != nullptr) {
        if (PyCallable_Check(function) && PyTuple_Check(args)) {
            result = PyObject_Call(function, args, nullptr);
        } else {
            PyErr_Format(PyExc_TypeError, "%sScript call attempted on a non-callable object or  pArgs is not a tuple.",
                         errorPrefix);
        }
    } else if (function == nullptr && args != nullptr && allowNullFunction) {
        PyErr_Clear();
        Py_DECREF(args);
        return nullptr;
    } else {
        const std::string text = std::string(errorPrefix) +
                                 "Script call attempted with a NULL function or argument pointers:\n\tpFunction is " +
                                 addressText(function) + ", pArgs is " + addressText(args);
        PyErr_SetString(PyExc_ValueError, text.c_str());
    }
    Py_XDECREF(function);
    Py_XDECREF(args);

    if (PyErr_Occurred()) {
        PyObject* type = nullptr;
        PyObject* value = nullptr;
        PyObject* traceback = nullptr;
        PyErr_Fetch(&type, &value, &traceback);
        std::string errorText;
        if (value != nullptr) {
            errorText = textOf(value) + " (" + textOf(type) + ")";
        } else {
            errorText = textOf(type);
        }
        OV_LOGF(Logging::Level::Error, "Script", "%s %s\n", errorPrefix, errorText);
        if (traceback != nullptr && !PyTraceBack_Check(traceback)) {
            Py_CLEAR(traceback);
        }
        PyErr_Restore(type, value, traceback);
        PyErr_PrintEx(0);
    }
    PyErr_Clear();
    return result;
}

} // namespace Script
