#pragma once

// The ship functions of the PhysicsManager script module: the controls
// scripts steer a ship with, the ship state they read back, and the
// accessors of the ship's tunable parameters. Each looks the ship up with
// the ship lookup; no ship gives None after the lookup's log line.

#include <Python.h>

#include "pyscript/script_data.h"
#include "quenlo/physics/pyPhysics/body_id.h"
#include "quenlo/physics/ship_physics.h"

namespace Physics::pyPhysics::PyPhysicsManager {

// The ship of the id, or null (the lookup has logged why).
ShipPhysics* findShip(BodyID id);

PyObject* inBlueZone(BodyID id);
PyObject* getEnableLogging(BodyID id);
PyObject* setEnableLogging(BodyID id, bool on);
PyObject* linEnginePower(BodyID id);
PyObject* desiredLinEnginePower(BodyID id);
PyObject* engine(BodyID id);
PyObject* inZoneDuration(BodyID id);
PyObject* slowMod(BodyID id);
PyObject* angularVelocity(BodyID id);
PyObject* isShipBuoyancyLocked(BodyID id);
PyObject* setMovementControlBlocked(BodyID id, bool blocked);
PyObject* isMovementControlBlocked(BodyID id);
PyObject* setRudderAngle(BodyID id, float value);
PyObject* setBuoyancyLevelLock(BodyID id, float highest, float lowest);
PyObject* setDeepRudderAngle(BodyID id, float value);
PyObject* setCruiseControl(BodyID id, float level);
PyObject* setBuoyancy(BodyID id, float waterline, float pitch, float roll);
PyObject* setBuoyancyWaterline(BodyID id, float waterline);
PyObject* setBuoyancyLock(BodyID id, bool locked);
PyObject* farseerPhysics(BodyID id, float time);
PyObject* addRollVelocity(BodyID id, float amount);
PyObject* setMapBorders(BodyID id, Vector3 minimum, Vector3 maximum);
PyObject* setInitialSpeed(BodyID id, float fraction);
PyObject* computeMaxSpeed(BodyID id, float power, float drag);
PyObject* forceBuoyancyStop(BodyID id);

// A tunable parameter: the getter returns the field, the setter stores the
// value as given (converted before the lookup, so a bad value logs nothing).
template <float ShipPhysics::State::*Field>
PyObject* getParameter(BodyID id)
{
    ShipPhysics* ship = findShip(id);
    if (ship == nullptr) {
        Py_RETURN_NONE;
    }
    return Script::getData(ship->ship.*Field);
}

template <float ShipPhysics::State::*Field>
PyObject* setParameter(BodyID id, float value)
{
    if (ShipPhysics* ship = findShip(id)) {
        ship->ship.*Field = value;
    }
    Py_RETURN_NONE;
}

} // namespace Physics::pyPhysics::PyPhysicsManager
