#pragma once

// What scripts attach to a physics body: its owner object and its two
// collision callbacks, called by the simulator's dispatch on the main thread.

#include <Python.h>

#include "pyscript/script_object.h"
#include "quenlo/physics/body_physics.h"

namespace Physics::pyPhysics {

class ScriptBodyCallbacks final : public BodyCallbacks {
public:
    // The interpreter may be gone when the manager deletes its last bodies at
    // exit: the references are then left alone.
    ~ScriptBodyCallbacks() override;

    void terrainCollision() override;
    void shipCollision() override;
    void shipCollisionWith(const BodyCallbacks* other, const Vector3& ownVelocity, const Vector3& otherVelocity,
                           const std::vector<Vector3>& points, const std::vector<Vector3>& otherPoints) override;

    ScriptObject owner;
    ScriptObject onTerrainCollision;
    ScriptObject onShipCollision;
};

// The body's attachment, made on first use.
ScriptBodyCallbacks& scriptCallbacks(BodyPhysics& body);
// The owner of the body, None when it has none (a new reference).
PyObject* ownerOf(const BodyPhysics& body);

// Stores a callback: None clears it, a callable replaces it; anything else
// raises TypeError "<what>: callable object expected" and clears it.
// 0, or -1 with the error set.
int setCallback(ScriptObject& slot, PyObject* callback, const char* what);

} // namespace Physics::pyPhysics
