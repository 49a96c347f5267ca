#include "pyscript/py_wrapper.h"

namespace Script {

int setData(PyObject* object, ScriptInt& value, const char* name)
{
    if (object != nullptr && PyInt_Check(object)) {
        const long integer = PyInt_AS_LONG(object);
        // Beyond 32 bits this is a long where a C long is 32 bits.
        if (integer >= INT32_MIN && integer <= INT32_MAX) {
            value.value = int32_t(integer);
            return 0;
        }
        PyErr_Format(PyExc_TypeError, "%s must be set to a ScriptInt object. Got %s type instead.", name, "long");
        return -1;
    }
    PyErr_Format(PyExc_TypeError, "%s must be set to a ScriptInt object. Got %s type instead.", name,
                 object != nullptr ? Py_TYPE(object)->tp_name : "NULL");
    return -1;
}

int setData(PyObject* object, Callable& value, const char* name)
{
    if (object == nullptr || !PyCallable_Check(object)) {
        PyErr_Format(PyExc_TypeError, "%s must be callable", name);
        return -1;
    }
    value.object = ScriptObject::borrow(object);
    return 0;
}

namespace {

template <class Holder>
int setHolder(PyObject* object, Holder& value, const char* name, bool accepted, const char* kind)
{
    if (object == nullptr || !accepted) {
        PyErr_Format(PyExc_TypeError, "%s must be set to a %s object. Got %s type instead.", name, kind,
                     object != nullptr ? Py_TYPE(object)->tp_name : "NULL");
        return -1;
    }
    value.object = ScriptObject::borrow(object);
    return 0;
}

} // namespace

int setData(PyObject* object, ScriptSequence& value, const char* name)
{
    return setHolder(object, value, name, object != nullptr && PySequence_Check(object), "ScriptSequence");
}

int setData(PyObject* object, ScriptList& value, const char* name)
{
    return setHolder(object, value, name, object != nullptr && PyList_Check(object), "ScriptList");
}

namespace detail {

const char* argumentName(size_t index, bool optional)
{
    static constexpr const char* required[] = {
        "() argument 1", "() argument 2", "() argument 3", "() argument 4",  "() argument 5",  "() argument 6",
        "() argument 7", "() argument 8", "() argument 9", "() argument 10", "() argument 11", "() argument 12",
    };
    static constexpr const char* optionals[] = {
        "() argument 1 optionally",  "() argument 2 optionally",  "() argument 3 optionally",
        "() argument 4 optionally",  "() argument 5 optionally",  "() argument 6 optionally",
        "() argument 7 optionally",  "() argument 8 optionally",  "() argument 9 optionally",
        "() argument 10 optionally", "() argument 11 optionally", "() argument 12 optionally",
    };
    static_assert(std::size(required) == std::size(optionals));
    if (index >= std::size(required)) {
        return optional ? "() argument optionally" : "() argument";
    }
    return optional ? optionals[index] : required[index];
}

void reportUnhandled(const Logging::SourceLocation& location, const char* prefix, const char* name)
{
    Logging::appLogger().logPrintf(location, Logging::Level::Error,
                                   "%s%s raised a python exception which will not be handled.\n", prefix, name);
    PyErr_PrintEx(0);
    PyErr_Clear();
}

} // namespace detail

} // namespace Script
