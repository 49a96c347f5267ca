#pragma once

// Argument forms of the physics script functions that take a script
// container as it is: anything of another type raises "<name> must be set
// to a <Form> object. Got <type> type instead." ("_NO_OBJECT_" for none).

#include <Python.h>

#include "pyscript/py_wrapper.h"
#include "pyscript/script_object.h"

namespace Physics::pyPhysics {

// A dictionary, or an instance of a dictionary subtype.
struct ScriptDict {
    ScriptObject object;
};
int setData(PyObject* object, ScriptDict& value, const char* name);

// A byte string (not unicode).
struct ScriptString {
    ScriptObject object;
};
int setData(PyObject* object, ScriptString& value, const char* name);

} // namespace Physics::pyPhysics

namespace Script {
template <>
struct TypeName<Physics::pyPhysics::ScriptDict> {
    static constexpr const char* value = "ScriptDict";
};
template <>
struct TypeName<Physics::pyPhysics::ScriptString> {
    static constexpr const char* value = "ScriptString";
};
} // namespace Script
