#pragma once

// The script forms of the physics' ids: a body's id (BodyID) is a script
// int, long or float (truncated toward zero), anything else raising "<name>
// must be set to a long"; a space's id (SpaceID) is a script int.

#include <Python.h>

#include <cstdint>

#include "pyscript/py_wrapper.h"

namespace Physics::pyPhysics {

struct BodyID {
    uint64_t value = 0;
};
int setData(PyObject* object, BodyID& value, const char* name);

// A space id argument, converted as an int.
struct SpaceID {
    int32_t value = 0;
};
int setData(PyObject* object, SpaceID& value, const char* name);

} // namespace Physics::pyPhysics

namespace Script {
template <>
struct TypeName<Physics::pyPhysics::BodyID> {
    static constexpr const char* value = "BodyID";
};
template <>
struct TypeName<Physics::pyPhysics::SpaceID> {
    static constexpr const char* value = "SpaceID";
};
} // namespace Script
