// The watcher functions of Orvane. This client keeps no watchers: the
// functions check their arguments as ever and otherwise do nothing, so
// scripts that use them run unchanged.

#include <Python.h>

#include <array>

#include "pyscript/py_wrapper.h"

namespace {

void setWatcher(const std::string&, const std::string&) {}

std::string getWatcher(const std::string&)
{
    return {};
}

void delWatcher(const std::string&) {}

void addFunctionWatcher(const std::string&, const Script::Callable&, const std::optional<ScriptObject>&,
                        const std::optional<int32_t>&, const std::optional<std::string>&)
{
}

// Its third argument may be None as well as a callable, which the standard
// wrapper's conversions do not express.
PyObject* addWatcher(PyObject*, PyObject* args, PyObject*)
{
    static constexpr std::array<const char*, 5> typeNames = {"OV::string", "ScriptObject", "ScriptObject", "OV::string",
                                                             "ScriptObject"};
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    if (count < 2 || count > 5) {
        return Script::raiseArgumentError("addWatcher", 2, 5, typeNames);
    }
    std::string text;
    if (Script::setData(PyTuple_GET_ITEM(args, 0), text, "() argument 1") != 0) {
        return nullptr;
    }
    if (!PyCallable_Check(PyTuple_GET_ITEM(args, 1))) {
        PyErr_SetString(PyExc_TypeError, "() argument 2 must be callable");
        return nullptr;
    }
    if (count > 2 && PyTuple_GET_ITEM(args, 2) != Py_None && !PyCallable_Check(PyTuple_GET_ITEM(args, 2))) {
        PyErr_SetString(PyExc_TypeError, "() argument 3 must be callable");
        return nullptr;
    }
    if (count > 3 && Script::setData(PyTuple_GET_ITEM(args, 3), text, "() argument 4 optionally") != 0) {
        return nullptr;
    }
    Py_RETURN_NONE;
}

const Script::ModuleFunction<&setWatcher, "setWatcher", "Other"> setWatcherLink("Orvane");
const Script::ModuleFunction<&getWatcher, "getWatcher", "Other"> getWatcherLink("Orvane");
const Script::ModuleFunction<&delWatcher, "delWatcher", "Other"> delWatcherLink("Orvane");
const Script::ModuleFunction<&addFunctionWatcher, "addFunctionWatcher", "Other"> addFunctionWatcherLink("Orvane");
const PyModuleMethodLink addWatcherLink("Orvane", "addWatcher", &addWatcher);

} // namespace
