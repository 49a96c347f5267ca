// Orvane.logTrace ... Orvane.logHack: scripts log (category, message) at a
// level of their choice.

#include <Python.h>

#include "cstdmf/log.h"
#include "pyscript/py_module_link.h"

namespace {

PyObject* pyLog(PyObject* args, Logging::Level level, const char* levelName)
{
    if (!PyTuple_Check(args)) {
        PyErr_Format(PyExc_TypeError, "Invalid arguments provided to py_log%s.", levelName);
        return nullptr;
    }
    if (PyTuple_GET_SIZE(args) != 2) {
        PyErr_Format(PyExc_TypeError, "py_log%s argument tuple has invalid number of elements.", levelName);
        return nullptr;
    }
    PyObject* category = PyTuple_GET_ITEM(args, 0);
    PyObject* message = PyTuple_GET_ITEM(args, 1);
    if (!PyString_Check(category) || !PyString_Check(message)) {
        PyErr_Format(PyExc_TypeError, "py_log%s has invalid element types.", levelName);
        return nullptr;
    }
    const std::string_view categoryText(PyString_AS_STRING(category), size_t(PyString_GET_SIZE(category)));
    const std::string_view messageText(PyString_AS_STRING(message), size_t(PyString_GET_SIZE(message)));
    static constexpr Logging::SourceLocation location{"", 0, "", "Script"};
    Logging::appLogger().logFormat(location, level, "[{}] {}\n", categoryText, messageText);
    Py_RETURN_NONE;
}

template <Logging::Level Level>
PyObject* logAt(PyObject*, PyObject* args)
{
    static constexpr const char* levelNames[] = {"Trace",   "Debug", "Info",     "Notice",
                                                 "Warning", "Error", "Critical", "Hack"};
    return pyLog(args, Level, levelNames[int(Level)]);
}

const PyModuleMethodLink logTrace("Orvane", "logTrace", &logAt<Logging::Level::Trace>, METH_VARARGS,
                                  "Log a message with severity 'TRACE'.");
const PyModuleMethodLink logDebug("Orvane", "logDebug", &logAt<Logging::Level::Debug>, METH_VARARGS,
                                  "Log a message with severity 'DEBUG'.");
const PyModuleMethodLink logInfo("Orvane", "logInfo", &logAt<Logging::Level::Info>, METH_VARARGS,
                                 "Log a message with severity 'INFO'.");
const PyModuleMethodLink logNotice("Orvane", "logNotice", &logAt<Logging::Level::Notice>, METH_VARARGS,
                                   "Log a message with severity 'NOTICE'.");
const PyModuleMethodLink logWarning("Orvane", "logWarning", &logAt<Logging::Level::Warning>, METH_VARARGS,
                                    "Log a message with severity 'WARNING'.");
const PyModuleMethodLink logError("Orvane", "logError", &logAt<Logging::Level::Error>, METH_VARARGS,
                                  "Log a message with severity 'ERROR'.");
const PyModuleMethodLink logCritical("Orvane", "logCritical", &logAt<Logging::Level::Critical>, METH_VARARGS,
                                     "Log a message with severity 'CRITICAL'.");
const PyModuleMethodLink logHack("Orvane", "logHack", &logAt<Logging::Level::Hack>, METH_VARARGS,
                                 "Log a message with severity 'HACK'.");

} // namespace
