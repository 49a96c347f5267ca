#pragma once

// Script sequences of Vector3 or Vector2 as native arrays, for the
// arguments of the game's script functions. Each item is converted as a
// single vector is, under the label "<name> element".

#include <Python.h>

#include <vector>

#include "cstdmf/vector2.h"
#include "cstdmf/vector3.h"
#include "pyscript/py_wrapper.h"

namespace Quenlo {

struct Vector3List {
    std::vector<Vector3> points;
};
struct Vector2List {
    std::vector<Vector2> points;
};

// 0 on success; -1 with a TypeError set. A mapping, or an object without
// item access, is refused as "<name> must be set to a sequence of class
// Vector3"; the first item that fails ends the conversion, the items
// already read kept and the rest zero.
int setData(PyObject* object, Vector3List& value, const char* name);
int setData(PyObject* object, Vector2List& value, const char* name);

} // namespace Quenlo

template <>
struct Script::TypeName<Quenlo::Vector3List> {
    static constexpr const char* value = "OV::vector< Vector3 >";
};
template <>
struct Script::TypeName<Quenlo::Vector2List> {
    static constexpr const char* value = "OV::vector< Vector2 >";
};
