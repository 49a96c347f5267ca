// The script module Triggers: which model is the player's.

#include <Python.h>

#include <array>

#include "pyscript/py_module_link.h"
#include "pyscript/py_wrapper.h"
#include "pyscript/script_data.h"
#include "triggers_system/py_model.h"
#include "triggers_system/space_triggers.h"
#include "triggers_system/triggers_system.h"

namespace Triggers {

namespace {

// Installed and used on the main thread only.
SpaceTriggers* installed = nullptr;

// The script error the native work left, reported as the binding
// convention wants; null in that case, else None.
PyObject* finish(const Logging::SourceLocation& location, const char* name)
{
    if (PyErr_Occurred()) {
        Script::detail::reportUnhandled(location, "", name);
        return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* setPlayerData(PyObject*, PyObject* args, PyObject*)
{
    static constexpr std::array<const char*, 2> types{"size_t", "PyModelPtr"};
    if (PyTuple_GET_SIZE(args) != 2) {
        return Script::raiseArgumentError("setPlayerData", 2, 2, types);
    }
    uint64_t id = 0;
    if (Script::setData(PyTuple_GET_ITEM(args, 0), id, "() argument 1") != 0) {
        return nullptr;
    }
    PyObject* modelObject = PyTuple_GET_ITEM(args, 1);
    if (modelObject != Py_None && !PyModel::check(modelObject)) {
        PyErr_Format(PyExc_TypeError, "%s must be set to a PyModel or None", "() argument 2");
        return nullptr;
    }
    if (TriggersSystem* triggers = cameraSpaceTriggers()) {
        std::shared_ptr<const PlayerModel> model;
        if (modelObject != Py_None) {
            // The triggers hold a script reference to the model.
            Py_INCREF(modelObject);
            model = std::shared_ptr<const PlayerModel>(static_cast<PyModel*>(modelObject),
                                                       [modelObject](const PlayerModel*) { Py_DECREF(modelObject); });
        }
        triggers->setPlayerData(size_t(id), std::move(model));
    }
    static constexpr Logging::SourceLocation location{__FILE__, __LINE__, "_py_setPlayerData", "Other"};
    return finish(location, "setPlayerData");
}

PyObject* clearPlayerData(PyObject*, PyObject* args, PyObject*)
{
    if (PyTuple_GET_SIZE(args) != 0) {
        return Script::raiseArgumentError("clearPlayerData", 0, 0, {});
    }
    if (TriggersSystem* triggers = cameraSpaceTriggers()) {
        triggers->clearPlayerData();
    }
    static constexpr Logging::SourceLocation location{__FILE__, __LINE__, "_py_clearPlayerData", "Other"};
    return finish(location, "clearPlayerData");
}

const PyModuleMethodLink setPlayerDataLink("Triggers", "setPlayerData", &setPlayerData);
const PyModuleMethodLink clearPlayerDataLink("Triggers", "clearPlayerData", &clearPlayerData);

} // namespace

void setSpaceTriggers(SpaceTriggers* spaces)
{
    installed = spaces;
}

TriggersSystem* cameraSpaceTriggers()
{
    return installed != nullptr ? installed->cameraSpaceTriggers() : nullptr;
}

} // namespace Triggers
