#include "quenlo/physics/pyPhysics/py_physics_simulator.h"

#include <string>

#include "pyscript/script_data.h"
#include "quenlo/physics/pyPhysics/body_id.h"

namespace Physics::pyPhysics {

int setData(PyObject* object, BodyIDsVector& value, const char* name)
{
    if (object == nullptr || PyDict_Check(object) || !PySequence_Check(object)) {
        PyErr_Format(PyExc_TypeError, "%s must be set to a sequence of %s", name, "__int64");
        return -1;
    }
    const Py_ssize_t size = PySequence_Size(object);
    if (size < 0) {
        return -1;
    }
    const std::string elementName = std::string(name) + " element";
    std::vector<uint64_t> ids;
    ids.reserve(size_t(size));
    for (Py_ssize_t i = 0; i < size; ++i) {
        PyObject* item = PySequence_GetItem(object, i);
        if (item == nullptr) {
            return -1;
        }
        BodyID id;
        const int result = setData(item, id, elementName.c_str());
        Py_DECREF(item);
        if (result != 0) {
            return -1;
        }
        ids.push_back(id.value);
    }
    value.ids = std::move(ids);
    return 0;
}

int setData(PyObject* object, CollisionResolution& value, const char* name)
{
    return Script::setData(object, value.value, name);
}

namespace {

using Script::asCFunction;
using Script::pyMethod;

PyMethodDef methods[] = {
    {"simulate", asCFunction(&pyMethod<&PyPhysicsSimulator::simulate, "simulate">), METH_VARARGS | METH_KEYWORDS,
     nullptr},
    {"apply", asCFunction(&pyMethod<&PyPhysicsSimulator::apply, "apply">), METH_VARARGS | METH_KEYWORDS, nullptr},
    {},
};

} // namespace

PyTypeObject PyPhysicsSimulator::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyPhysicsSimulator", sizeof(PyPhysicsSimulator));
    type.tp_methods = methods;
    type.tp_new = &PyPhysicsSimulator::_pyNew;
    return type;
}();

PyPhysicsSimulator::PyPhysicsSimulator() : PyObjectPlus(&s_type_) {}

PyObject* PyPhysicsSimulator::_pyNew(PyTypeObject*, PyObject* args, PyObject*)
{
    if (PyTuple_GET_SIZE(args) != 0) {
        return Script::raiseArgumentError("PyPhysicsSimulator", 0, 0, {});
    }
    return new PyPhysicsSimulator;
}

PyObject* PyPhysicsSimulator::simulate(float elapsed, BodyIDsVector bodies, CollisionResolution)
{
    if (!simulator_.simulate(elapsed, bodies.ids)) {
        PyErr_SetString(PyExc_TypeError, "Quenlo.PhysicsSimulationInfo::prepare(): invalid parameters");
    }
    Py_RETURN_NONE;
}

void PyPhysicsSimulator::apply()
{
    simulator_.apply();
}

namespace {
const PyFactoryMethodLink physicsSimulatorLink("Quenlo", "PhysicsSimulator", &PyPhysicsSimulator::s_type_);
} // namespace

} // namespace Physics::pyPhysics
