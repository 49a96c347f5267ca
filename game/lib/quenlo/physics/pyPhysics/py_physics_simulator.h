#pragma once

// Quenlo.PhysicsSimulator: one simulation run in two halves. `simulate`
// prepares the listed bodies and steps them on a worker of the immediate
// queue; `apply` waits for the run, delivers the collision callbacks and
// runs the ships' map-border zones. Between the two the bodies belong to
// the run.

#include <Python.h>

#include <cstdint>
#include <vector>

#include "pyscript/py_object_plus.h"
#include "pyscript/py_wrapper.h"
#include "quenlo/physics/physics_simulator.h"

namespace Physics::pyPhysics {

// The bodies of a run: a sequence (no dictionary) of ids, each converted as
// a BodyID under "() argument 2 element".
struct BodyIDsVector {
    std::vector<uint64_t> ids;
};
int setData(PyObject* object, BodyIDsVector& value, const char* name);

// How the run resolves contacts: 0 to 255, only DEFAULT (0) so far.
struct CollisionResolution {
    uint8_t value = 0;
};
int setData(PyObject* object, CollisionResolution& value, const char* name);

class PyPhysicsSimulator final : public PyObjectPlus {
public:
    PyPhysicsSimulator();

    // A failed preparation raises TypeError and schedules nothing.
    PyObject* simulate(float elapsed, BodyIDsVector bodies, CollisionResolution resolution);
    void apply();

    static PyObject* _pyNew(PyTypeObject* type, PyObject* args, PyObject* kwargs);
    static PyTypeObject s_type_;

private:
    PhysicsSimulator simulator_;
};

} // namespace Physics::pyPhysics

namespace Script {
template <>
struct TypeName<Physics::pyPhysics::BodyIDsVector> {
    static constexpr const char* value = "BodyIDsVector";
};
template <>
struct TypeName<Physics::pyPhysics::CollisionResolution> {
    static constexpr const char* value = "collision_resolution_t";
};
} // namespace Script
