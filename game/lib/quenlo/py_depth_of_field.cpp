#include "quenlo/py_depth_of_field.h"

#include <map>
#include <string>

#include "pyscript/py_wrapper.h"

namespace DepthOfField {

namespace {

struct ScriptDict {
    ScriptObject object;
};

int setData(PyObject* object, ScriptDict& value, const char* name)
{
    if (object == nullptr || !PyDict_Check(object)) {
        PyErr_Format(PyExc_TypeError, "%s must be set to a ScriptDict object. Got %s type instead.", name,
                     object == nullptr ? "_NO_OBJECT_" : Py_TYPE(object)->tp_name);
        return -1;
    }
    value.object = ScriptObject::borrow(object);
    return 0;
}

} // namespace

} // namespace DepthOfField

template <>
struct Script::TypeName<DepthOfField::ScriptDict> {
    static constexpr const char* value = "ScriptDict";
};

namespace DepthOfField {

namespace {

// The properties by name. Kept as script values, released with the
// interpreter's other objects when the module goes.
std::map<std::string, ScriptObject>& properties()
{
    static auto* values = new std::map<std::string, ScriptObject>;
    return *values;
}

void setPropertyValue(const std::string& name, const ScriptObject& value)
{
    properties()[name] = value;
}

PyObject* getPropertyValue(const std::string& name)
{
    const auto found = properties().find(name);
    if (found == properties().end()) {
        PyErr_Format(PyExc_KeyError, "no depth of field property '%s'", name.c_str());
        return nullptr;
    }
    return found->second.newRef();
}

PyObject* getAllProperties()
{
    PyObject* dict = PyDict_New();
    for (const auto& [name, value] : properties()) {
        if (dict == nullptr || PyDict_SetItemString(dict, name.c_str(), value.get()) != 0) {
            Py_XDECREF(dict);
            return nullptr;
        }
    }
    return dict;
}

// Every key must be a string; nothing is set when one is not.
PyObject* setProperties(const ScriptDict& values)
{
    PyObject* dict = values.object.get();
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    Py_ssize_t position = 0;
    while (PyDict_Next(dict, &position, &key, &value)) {
        if (!PyString_Check(key)) {
            PyErr_SetString(PyExc_TypeError, "() argument 1 keys must be strings");
            return nullptr;
        }
    }
    position = 0;
    while (PyDict_Next(dict, &position, &key, &value)) {
        properties()[PyString_AS_STRING(key)] = ScriptObject::borrow(value);
    }
    Py_RETURN_NONE;
}

const Script::ModuleFunction<&setPropertyValue, "setPropertyValue", "Other"> setLink("DepthOfField");
const Script::ModuleFunction<&getPropertyValue, "getPropertyValue", "Other"> getLink("DepthOfField");
const Script::ModuleFunction<&getAllProperties, "getAllProperties", "Other"> getAllLink("DepthOfField");
const Script::ModuleFunction<&setProperties, "setProperties", "Other"> setAllLink("DepthOfField");

} // namespace

PyObject* property(const char* name)
{
    const auto found = properties().find(name);
    return found == properties().end() ? nullptr : found->second.newRef();
}

} // namespace DepthOfField
