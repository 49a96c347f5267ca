#pragma once

// The script module PhysicsManager: plain module functions that take a
// body's id first, find the body in the physics manager's table and read or
// change it. A lookup that finds no body (or no ship, for the ship
// functions) logs its line and the function returns None.

#include <Python.h>

#include <string>

#include "pyscript/math_module.h"
#include "quenlo/physics/physics_manager.h"
#include "quenlo/physics/pyPhysics/body_id.h"

namespace Physics::pyPhysics::PyPhysicsManager {

// Functions on any body.
PyObject* deletePhysics(BodyID id);
PyObject* getOwner(BodyID id);
PyObject* setOnTerrainCollision(BodyID id, ScriptObject callback);
PyObject* setOnShipCollision(BodyID id, ScriptObject callback);
PyObject* getSpaceId(BodyID id);
PyObject* getMode(BodyID id);
PyObject* setMode(BodyID id, std::string name);
PyObject* isSleeping(BodyID id);
PyObject* awake(BodyID id);
PyObject* mass(BodyID id);
PyObject* setMass(BodyID id, float value);
PyObject* waterDamp(BodyID id);
PyObject* setWaterDamp(BodyID id, float value);
PyObject* volume(BodyID id);
PyObject* setVolume(BodyID id, float value);
PyObject* linearVelocity(BodyID id);
PyObject* getWorldMatrix(BodyID id);
PyObject* setWorldMatrix(BodyID id, MatrixArgument matrix);
PyObject* getPosition(BodyID id);
PyObject* getInvertedWorldMatrix(BodyID id);
PyObject* getBoundingBox(BodyID id);
PyObject* collideSegment(BodyID id, Vector3 start, Vector3 end);
PyObject* collideSegmentArray(BodyID id, Vector3 start, Vector3 end);
PyObject* isPointInside(BodyID id, Vector3 point);
PyObject* computeUnderwaterVolume(BodyID id);
PyObject* setup(BodyID id, float mass, float elasticity, float friction);
PyObject* addVelocity(BodyID id, Vector3 linear, Vector3 angular);
PyObject* applyImpulse(BodyID id, Vector3 impulse, Vector3 point);
PyObject* setMassCenterOffset(BodyID id, Vector3 offset);

// Functions on the table and on ids.
PyObject* count();
void clear();
bool isShip(BodyID id);
void setLogEnabled(bool on);

} // namespace Physics::pyPhysics::PyPhysicsManager
