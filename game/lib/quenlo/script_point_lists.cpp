#include "quenlo/script_point_lists.h"

#include <string>

#include "pyscript/script_data.h"

namespace Quenlo {

namespace {

bool isSequence(PyObject* object)
{
    if (object == nullptr || PyDict_Check(object)) {
        return false;
    }
    const PySequenceMethods* methods = Py_TYPE(object)->tp_as_sequence;
    if (methods == nullptr || methods->sq_item == nullptr) {
        return false;
    }
    // Every old-style instance has item access; only one with __getitem__
    // can answer it.
    if (PyInstance_Check(object)) {
        PyObject* getItem = PyObject_GetAttrString(object, "__getitem__");
        if (getItem == nullptr) {
            PyErr_Clear();
            return false;
        }
        Py_DECREF(getItem);
    }
    return true;
}

template <class V>
int readPoints(PyObject* object, std::vector<V>& points, const char* name, const char* elementType)
{
    if (!isSequence(object)) {
        PyErr_Format(PyExc_TypeError, "%s must be set to a sequence of %s", name, elementType);
        return -1;
    }
    const PySequenceMethods* methods = Py_TYPE(object)->tp_as_sequence;
    if (methods->sq_length == nullptr) {
        PyErr_Format(PyExc_TypeError, "object of type '%.200s' has no len()", Py_TYPE(object)->tp_name);
        return -1;
    }
    const Py_ssize_t size = methods->sq_length(object);
    if (size < 0) {
        return -1;
    }
    points.assign(size_t(size), V{});
    const std::string elementName = std::string(name) + " element";
    for (Py_ssize_t i = 0; i < size; ++i) {
        PyObject* item = PySequence_GetItem(object, i);
        if (item == nullptr) {
            return -1;
        }
        const int status = Script::setData(item, points[size_t(i)], elementName.c_str());
        Py_DECREF(item);
        if (status != 0) {
            return -1;
        }
    }
    return 0;
}

} // namespace

int setData(PyObject* object, Vector3List& value, const char* name)
{
    return readPoints(object, value.points, name, "class Vector3");
}

int setData(PyObject* object, Vector2List& value, const char* name)
{
    return readPoints(object, value.points, name, "class Vector2");
}

} // namespace Quenlo
