#include "quenlo/physics/pyPhysics/script_args.h"

namespace Physics::pyPhysics {

namespace {

int wrongType(PyObject* object, const char* name, const char* form)
{
    PyErr_Format(PyExc_TypeError, "%s must be set to a %s object. Got %s type instead.", name, form,
                 object == nullptr ? "_NO_OBJECT_" : Py_TYPE(object)->tp_name);
    return -1;
}

} // namespace

int setData(PyObject* object, ScriptDict& value, const char* name)
{
    if (object == nullptr || !PyDict_Check(object)) {
        return wrongType(object, name, "ScriptDict");
    }
    value.object = ScriptObject::borrow(object);
    return 0;
}

int setData(PyObject* object, ScriptString& value, const char* name)
{
    if (object == nullptr || !PyString_Check(object)) {
        return wrongType(object, name, "ScriptString");
    }
    value.object = ScriptObject::borrow(object);
    return 0;
}

} // namespace Physics::pyPhysics
