#pragma once

// The PhysicsManager functions that move a body's kinematic state across the
// script boundary: the state dump (72 bytes, 88 for a ship), its restore, the
// server's correction and the placement from outside with derived
// velocities. The dump layout is the physics manager's (physics_manager.cpp).

#include <Python.h>

#include "cstdmf/quaternion.h"
#include "pyscript/math_module.h"
#include "quenlo/physics/pyPhysics/body_id.h"
#include "quenlo/physics/pyPhysics/script_args.h"

namespace Physics::pyPhysics {

struct BodyState {
    float waterDamp = 0.f;
    Vector3 position;
    Quaternion rotation;
    Vector3 linearVelocity;
    Vector3 angularVelocity;
    Vector3 centreOfMass;

    // A byte string of exactly 72 bytes; false with TypeError "invalid
    // argument, must be string" or ValueError "invalid dump (size mismatch)".
    static bool fromScriptString(PyObject* object, BodyState& state);
};

namespace PyPhysicsManager {

PyObject* updateState(BodyID id, float time, MatrixArgument matrix);
PyObject* dumpState(BodyID id);
PyObject* restoreState(BodyID id, ScriptString dump);
PyObject* correctBodyFromServer(BodyID id, ScriptObject state);

} // namespace PyPhysicsManager

} // namespace Physics::pyPhysics
