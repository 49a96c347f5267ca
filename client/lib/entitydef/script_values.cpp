#include "entitydef/script_values.h"

#include <Python.h>

#include "pyscript/py_vector.h"
#include "pyscript/script_data.h"

namespace OV::ScriptValues {

ScriptObject none()
{
    return ScriptObject::borrow(Py_None);
}

bool isNone(PyObject* value)
{
    return value == Py_None;
}

bool isByteString(PyObject* value)
{
    return value != nullptr && PyString_Check(value);
}

bool isUnicode(PyObject* value)
{
    return value != nullptr && PyUnicode_Check(value);
}

bool isFloatLike(PyObject* value)
{
    if (value == nullptr) {
        return false;
    }
    if (PyFloat_Check(value) || PyInt_Check(value)) {
        return true;
    }
    if (PyLong_Check(value)) {
        const unsigned long long number = PyLong_AsUnsignedLongLong(value);
        if (PyErr_Occurred()) {
            PyErr_Clear();
            return false;
        }
        return number <= 0xFFFFFFFFull;
    }
    return false;
}

namespace {

bool isVectorKind(PyObject* value, int n)
{
    switch (n) {
    case 2:
        return PyVector<Vector2>::isKind(value);
    case 3:
        return PyVector<Vector3>::isKind(value);
    case 4:
        return PyVector<Vector4>::isKind(value);
    default:
        return false;
    }
}

// The sequence test of the vector types: an old-style instance with
// __getitem__, or an object that is no dictionary and offers item access.
bool offersItems(PyObject* value)
{
    if (PyInstance_Check(value)) {
        const bool has = PyObject_HasAttrString(value, "__getitem__") != 0;
        PyErr_Clear();
        return has;
    }
    return !PyDict_Check(value) && PySequence_Check(value);
}

} // namespace

bool isVectorLike(PyObject* value, int n)
{
    if (value == nullptr) {
        return false;
    }
    if (isVectorKind(value, n)) {
        return true;
    }
    if (!offersItems(value)) {
        return false;
    }
    const Py_ssize_t length = PySequence_Size(value);
    if (length != n) {
        PyErr_Clear();
        return false;
    }
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* item = PySequence_GetItem(value, i);
        float component = 0.f;
        const bool converts = item != nullptr && Script::setData(item, component, "") == 0;
        Py_XDECREF(item);
        if (!converts) {
            PyErr_Clear();
            return false;
        }
    }
    return true;
}

std::string typeName(PyObject* value)
{
    return value != nullptr ? Py_TYPE(value)->tp_name : "NULL";
}

void clearError()
{
    PyErr_Clear();
}

bool differ(PyObject* oldValue, PyObject* newValue, const char* context)
{
    const int order = PyObject_Compare(oldValue, newValue);
    if (PyErr_Occurred()) {
        ScriptErrorPrint(context).handleError();
        return true;
    }
    return order != 0;
}

} // namespace OV::ScriptValues
