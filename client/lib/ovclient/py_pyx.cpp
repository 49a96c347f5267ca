// The script module PYX: the game scripts' part of the crash reports (the
// one-off log collection, the player's nickname and the installed mods).

#include <Python.h>

#include <array>
#include <string>

#include "ovclient/crash_report_client.h"
#include "pyscript/py_module_link.h"
#include "pyscript/py_wrapper.h"
#include "pyscript/script_data.h"

namespace PYX::Client {

namespace {

PyObject* finish(const Logging::SourceLocation& location, const char* name)
{
    if (PyErr_Occurred()) {
        Script::detail::reportUnhandled(location, "", name);
        return nullptr;
    }
    Py_RETURN_NONE;
}

// The one str argument of the custom-data functions; false with the
// script error raised.
bool scriptStringArgument(PyObject* args, const char* name, std::string& out)
{
    static constexpr std::array<const char*, 1> types{"ScriptString"};
    if (PyTuple_GET_SIZE(args) != 1) {
        Script::raiseArgumentError(name, 1, 1, types);
        return false;
    }
    PyObject* value = PyTuple_GET_ITEM(args, 0);
    if (!PyString_Check(value)) {
        PyErr_Format(PyExc_TypeError, "%s must be set to a ScriptString object. Got %s type instead.", "() argument 1",
                     Py_TYPE(value)->tp_name);
        return false;
    }
    out.assign(PyString_AS_STRING(value), size_t(PyString_GET_SIZE(value)));
    return true;
}

// Extends a comma-separated custom-data list.
void appendToList(const char* key, const std::string& text)
{
    std::string& value = customDataValue(key);
    if (!value.empty())
        value += ',';
    value += text;
}

PyObject* _py_collectClientLogs(PyObject*, PyObject* args, PyObject*)
{
    static constexpr std::array<const char*, 1> types{"OV::string"};
    if (PyTuple_GET_SIZE(args) != 1)
        return Script::raiseArgumentError("collectClientLogs", 1, 1, types);
    std::string logsId;
    if (Script::setData(PyTuple_GET_ITEM(args, 0), logsId, "() argument 1") != 0)
        return nullptr;
    collectClientLogs(logsId);
    static constexpr Logging::SourceLocation location{__FILE__, __LINE__, "_py_collectClientLogs", "PYX"};
    return finish(location, "collectClientLogs");
}

PyObject* _py_setPlayerNickName(PyObject*, PyObject* args, PyObject*)
{
    std::string nickname;
    if (!scriptStringArgument(args, "setPlayerNickName", nickname))
        return nullptr;
    setCustomData("nickname", nickname);
    static constexpr Logging::SourceLocation location{__FILE__, __LINE__, "_py_setPlayerNickName", "PYX"};
    return finish(location, "setPlayerNickName");
}

PyObject* _py_addModInfo(PyObject*, PyObject* args, PyObject*)
{
    std::string text;
    if (!scriptStringArgument(args, "addModInfo", text))
        return nullptr;
    appendToList("mod_info", text);
    static constexpr Logging::SourceLocation location{__FILE__, __LINE__, "_py_addModInfo", "PYX"};
    return finish(location, "addModInfo");
}

PyObject* _py_addMod(PyObject*, PyObject* args, PyObject*)
{
    std::string text;
    if (!scriptStringArgument(args, "addMod", text))
        return nullptr;
    appendToList("mod_list", text);
    static constexpr Logging::SourceLocation location{__FILE__, __LINE__, "_py_addMod", "PYX"};
    return finish(location, "addMod");
}

const PyModuleMethodLink collectClientLogsLink("PYX", "collectClientLogs", &_py_collectClientLogs);
const PyModuleMethodLink setPlayerNickNameLink("PYX", "setPlayerNickName", &_py_setPlayerNickName);
const PyModuleMethodLink addModInfoLink("PYX", "addModInfo", &_py_addModInfo);
const PyModuleMethodLink addModLink("PYX", "addMod", &_py_addMod);

} // namespace

} // namespace PYX::Client
