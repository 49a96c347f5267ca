#pragma once

// Quenlo.BoundingBox: a script box. So far only its creation: calling the
// type gives a new empty box, whatever the arguments.

#include <Python.h>

#include "cstdmf/bounding_box.h"
#include "pyscript/py_object_plus.h"

namespace Physics::pyPhysics {

class PyBoundingBox final : public PyObjectPlus {
public:
    PyBoundingBox();

    const BoundingBox& box() const { return box_; }

    static PyTypeObject s_type_;

private:
    BoundingBox box_{{3.4028235e38f, 3.4028235e38f, 3.4028235e38f}, {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f}};
};

} // namespace Physics::pyPhysics
