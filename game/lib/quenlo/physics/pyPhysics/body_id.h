#pragma once

// The script form of a physics body's id (BodyID): a script int, long or
// float (truncated toward zero), anything else raising "<name> must be set to
// a long".

#include <Python.h>

#include <cstdint>

#include "pyscript/py_wrapper.h"

namespace Physics::pyPhysics {

struct BodyID {
    uint64_t value = 0;
};
int setData(PyObject* object, BodyID& value, const char* name);

} // namespace Physics::pyPhysics

namespace Script {
template <>
struct TypeName<Physics::pyPhysics::BodyID> {
    static constexpr const char* value = "BodyID";
};
} // namespace Script
