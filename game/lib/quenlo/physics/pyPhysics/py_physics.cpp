// The world-wide physics values that scripts set through Quenlo: the
// map-border zone (the blue line) and the named physics constants.

#include <Python.h>

#include <string>

#include "pyscript/py_wrapper.h"
#include "pyscript/script_data.h"
#include "quenlo/physics/physics_params.h"
#include "quenlo/physics/pyPhysics/script_args.h"
#include "quenlo/physics/ship_physics.h"

namespace Physics::pyPhysics {

namespace {

void setupBlueLineScript(float distance, float graceTime, float resetTime, float minSlowMod, float slowModRate,
                         float angle)
{
    setupBlueLine({distance, graceTime, resetTime, minSlowMod, slowModRate, angle});
}

// A key that is no string, or a value that is no number, skips its entry.
void setPhysicsParams(ScriptDict params)
{
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    Py_ssize_t position = 0;
    while (PyDict_Next(params.object.get(), &position, &key, &value)) {
        std::string name;
        if (Script::setData(key, name, "key") != 0) {
            PyErr_Clear();
            continue;
        }
        if (!PyFloat_Check(value) && !PyInt_Check(value) && !PyLong_Check(value)) {
            continue;
        }
        const double number = PyFloat_Check(value) ? PyFloat_AS_DOUBLE(value) : PyFloat_AsDouble(value);
        if (number == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();
            continue;
        }
        setPhysicsParam(name, float(number));
    }
}

PyObject* getShipPhysicsDragPower()
{
    return Py_BuildValue("(dd)", 2.0, 2.0);
}

const Script::ModuleFunction<&setupBlueLineScript, "setupBlueLine", "Other"> setupBlueLineLink("Quenlo");
const Script::ModuleFunction<&setPhysicsParams, "setPhysicsParams", "Other"> setPhysicsParamsLink("Quenlo");
const Script::ModuleFunction<&getShipPhysicsDragPower, "getShipPhysicsDragPower", "Other"> getShipPhysicsDragPowerLink(
    "Quenlo");

} // namespace

} // namespace Physics::pyPhysics
