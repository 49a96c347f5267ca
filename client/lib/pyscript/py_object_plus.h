#pragma once

// The base of every engine object that scripts can hold: the object is its
// own script object, with the interpreter's object header inside it. The
// script type of each class is a static type object built with
// Script::makeType and adjusted by the class.
//
// Objects are made with the native new (the creator owns the first
// reference) and deleted through their virtual destructor when the last
// script reference goes. Only the thread that holds the interpreter creates,
// uses and releases them.

#include <Python.h>

#include <cstddef>

class PyObjectPlus : public PyObject {
public:
    // Readies the type when it is not ready yet (a failure is reported and
    // the object built all the same) and sets the header: reference count 1.
    explicit PyObjectPlus(PyTypeObject* type);
    virtual ~PyObjectPlus() = default;
    PyObjectPlus(const PyObjectPlus&) = delete;
    PyObjectPlus& operator=(const PyObjectPlus&) = delete;

    // For SmartPointer: script references.
    void incRef() { Py_INCREF(static_cast<PyObject*>(this)); }
    void decRef() { Py_DECREF(static_cast<PyObject*>(this)); }
    Py_ssize_t refCount() const { return ob_refcnt; }

    // The type slots shared by engine types.
    static PyObject* _tp_alloc(PyTypeObject* type, Py_ssize_t count);
    static PyObject* _tp_new(PyTypeObject* type, PyObject* args, PyObject* kwargs);
    static void _tp_dealloc(PyObject* object);
    static PyObject* _tp_repr(PyObject* object);

    static PyTypeObject s_type_;
};

namespace Script {

// A type object with the engine's defaults: the given name and instance
// size, release through the virtual destructor, the "<name> at 0x<address>"
// text form, generic attribute access, the default flags (no subclassing
// from scripts, not tracked by the cycle collector), base PyObjectPlus, and
// allocation and construction refused. Every other slot is empty.
PyTypeObject makeType(const char* name, std::size_t instanceSize);

// The setter of a read-only attribute: raises TypeError "Sorry, the
// attribute <closure> in <type name> is read-only". The closure of its
// attribute entry is the attribute's name.
int readOnlyAttribute(PyObject* self, PyObject* value, void* attributeName);

// The pair a pickling method (__reduce_ex__) returns so that unpickling
// calls the factory of that name in the module _OVp with `args` (a new
// reference to a tuple, consumed). Null with the script error set when the
// factory is missing.
PyObject* reduceToFactory(const char* factoryName, PyObject* args);

} // namespace Script
