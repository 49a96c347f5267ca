#include "quenlo/physics/pyPhysics/py_bounding_box.h"

#include "pyscript/py_module_link.h"

namespace Physics::pyPhysics {

namespace {

PyObject* newBoundingBox(PyTypeObject*, PyObject*, PyObject*)
{
    return new PyBoundingBox;
}

} // namespace

PyTypeObject PyBoundingBox::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyBoundingBox", sizeof(PyBoundingBox));
    type.tp_new = &newBoundingBox;
    return type;
}();

PyBoundingBox::PyBoundingBox() : PyObjectPlus(&s_type_) {}

namespace {
const PyFactoryMethodLink boundingBoxLink("Quenlo", "BoundingBox", &PyBoundingBox::s_type_);
} // namespace

} // namespace Physics::pyPhysics
