#pragma once

// Reading the gun parameter objects of the game scripts: attributes by name
// into vectors and lists of vectors, and script sequences into native lists.

#include <Python.h>

#include <vector>

#include "cstdmf/vector2.h"
#include "cstdmf/vector4.h"
#include "pyscript/script_object.h"
#include "quenlo/gamelogic/gun_sectors.h"

namespace Ballistics {

// A script sequence into a native list, each element by the vector
// converter under the name "<name> element". 0 on success; -1 with a
// TypeError pending otherwise, the list then holding the sequence's length
// with the entries from the failing one on left as (0, ...).
int setSequence(PyObject* object, std::vector<Vector2>& out, const char* name);
int setSequence(PyObject* object, std::vector<Vector4>& out, const char* name);

// What happens to the script error of a failed attribute read.
enum class ReadErrors { Clear, Print };

// The attribute `name` of object, read into out; false when it is missing or
// of the wrong form (the error goes to the policy, out keeps its value).
bool getAttribute(PyObject* object, const char* name, Vector2& out, ReadErrors errors);
bool getAttribute(PyObject* object, const char* name, std::vector<Vector2>& out, ReadErrors errors);
bool getAttribute(PyObject* object, const char* name, std::vector<Vector4>& out, ReadErrors errors);

// The sector attributes of a gun parameter object, each silently defaulted
// when it cannot be read.
GunSectorParams readGunSectorParams(PyObject* params);

// The argument form of a list of local sectors, for the script functions.
struct SectorList {
    std::vector<Vector2> sectors;
};
int setData(PyObject* object, SectorList& out, const char* name);

} // namespace Ballistics
