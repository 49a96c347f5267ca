#pragma once

// Registration of the Math module's geometry functions: one wrapper under
// two names, the "py" name and the short one, so both report the "py" name
// in their errors. Numbers that the functions take in single precision are
// read as doubles and narrowed.

#include <Python.h>

#include <initializer_list>
#include <optional>
#include <vector>

#include "cstdmf/vector3.h"
#include "pyscript/py_wrapper.h"
#include "pyscript/script_data.h"

namespace pyMathemagic {

struct NarrowFloat {
    float value = 0.f;
};

int setData(PyObject* object, NarrowFloat& value, const char* name);

template <auto Function, Script::FixedString PyName>
class MathFunction {
public:
    explicit MathFunction(const char* shortName, const char* doc = nullptr)
        : pyLink_("Math", PyName.text, &Script::pyFunction<Function, PyName, "Other">, doc),
          shortLink_("Math", shortName, &Script::pyFunction<Function, PyName, "Other">)
    {
    }

private:
    PyModuleMethodLink pyLink_;
    PyModuleMethodLink shortLink_;
};

// A script Vector3 for a point, None for none.
PyObject* optionalToScript(const std::optional<Vector3>& point);

} // namespace pyMathemagic

template <>
struct Script::TypeName<pyMathemagic::NarrowFloat> {
    static constexpr const char* value = "float";
};

namespace pyMathemagic {

// A tuple that takes over the given new references; null (the others
// released) when one of them is null.
PyObject* tupleOf(std::initializer_list<PyObject*> items);

// A list of new script vectors.
template <class V>
PyObject* listOf(const std::vector<V>& values)
{
    PyObject* list = PyList_New(Py_ssize_t(values.size()));
    for (size_t i = 0; list != nullptr && i < values.size(); ++i) {
        PyObject* item = Script::getData(values[i]);
        if (item == nullptr) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, Py_ssize_t(i), item);
    }
    return list;
}

} // namespace pyMathemagic
