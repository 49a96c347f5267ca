#pragma once

#include <Python.h>

namespace Physics::pyPhysics {

// A new reference to None, for results built in expressions.
inline PyObject* none()
{
    Py_RETURN_NONE;
}

} // namespace Physics::pyPhysics
