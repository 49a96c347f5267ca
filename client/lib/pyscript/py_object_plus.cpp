#include "pyscript/py_object_plus.h"

#include <string>

#include "pyscript/internal/address_text.h"
#include "pyscript/script_object.h"

PyTypeObject PyObjectPlus::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyObjectPlus", sizeof(PyObject));
    // The interpreter makes it a subtype of object when it readies it.
    type.tp_base = nullptr;
    return type;
}();

PyObjectPlus::PyObjectPlus(PyTypeObject* type) : PyObject{}
{
    if (!(type->tp_flags & Py_TPFLAGS_READY) && PyType_Ready(type) < 0) {
        ScriptErrorPrint("PyObjectPlus::PyObjectPlus").handleError();
    }
    ob_type = type;
    ob_refcnt = 1;
}

PyObject* PyObjectPlus::_tp_alloc(PyTypeObject* type, Py_ssize_t)
{
    PyErr_Format(PyExc_TypeError, "%s() Cannot allocate storage for objects of this type via tp_alloc", type->tp_name);
    return nullptr;
}

PyObject* PyObjectPlus::_tp_new(PyTypeObject* type, PyObject*, PyObject*)
{
    PyErr_Format(PyExc_TypeError, "%s() Cannot directly construct objects of this type", type->tp_name);
    return nullptr;
}

void PyObjectPlus::_tp_dealloc(PyObject* object)
{
    delete static_cast<PyObjectPlus*>(object);
}

PyObject* PyObjectPlus::_tp_repr(PyObject* object)
{
    const std::string text = std::string(Py_TYPE(object)->tp_name) + " at " + Script::addressText(object);
    PyObject* result = PyString_FromStringAndSize(text.data(), Py_ssize_t(text.size()));
    if (PyErr_Occurred()) {
        Py_XDECREF(result);
        return nullptr;
    }
    return result;
}

namespace Script {

PyTypeObject makeType(const char* name, std::size_t instanceSize)
{
    PyTypeObject type{};
    type.ob_refcnt = 1;
    type.ob_type = &PyType_Type;
    type.tp_name = name;
    type.tp_basicsize = Py_ssize_t(instanceSize);
    type.tp_dealloc = &PyObjectPlus::_tp_dealloc;
    type.tp_repr = &PyObjectPlus::_tp_repr;
    type.tp_getattro = &PyObject_GenericGetAttr;
    type.tp_setattro = &PyObject_GenericSetAttr;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_base = &PyObjectPlus::s_type_;
    type.tp_alloc = &PyObjectPlus::_tp_alloc;
    type.tp_new = &PyObjectPlus::_tp_new;
    return type;
}

int readOnlyAttribute(PyObject* self, PyObject*, void* attributeName)
{
    const std::string format =
        std::string("Sorry, the attribute ") + static_cast<const char*>(attributeName) + " in %s is read-only";
    PyErr_Format(PyExc_TypeError, format.c_str(), Py_TYPE(self)->tp_name);
    return -1;
}

PyObject* reduceToFactory(const char* factoryName, PyObject* args)
{
    if (args == nullptr) {
        return nullptr;
    }
    static PyObject* const factories = PyImport_AddModule("_OVp");
    PyObject* factory = factories != nullptr ? PyObject_GetAttrString(factories, factoryName) : nullptr;
    if (factory == nullptr) {
        Py_DECREF(args);
        return nullptr;
    }
    PyObject* pair = PyTuple_New(2);
    if (pair == nullptr) {
        Py_DECREF(factory);
        Py_DECREF(args);
        return nullptr;
    }
    PyTuple_SET_ITEM(pair, 0, factory);
    PyTuple_SET_ITEM(pair, 1, args);
    return pair;
}

} // namespace Script
