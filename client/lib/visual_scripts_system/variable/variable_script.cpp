#include "visual_scripts_system/variable/variable_script.h"

#include <Python.h>

#include <string>

#include "pyscript/script_data.h"
#include "pyscript/script_object.h"

namespace vs::python {

namespace {

template <class T>
bool convertAndSet(Variable& variable, PyObject* object)
{
    T value{};
    if (Script::setData(object, value, "") != 0) {
        return false;
    }
    return variable.setValue(std::move(value));
}

} // namespace

bool getFromScriptObject(Variable& variable, PyObject* object)
{
    bool converted = false;
    switch (variable.type()) {
    case FLOW: {
        bool active = false;
        converted = Script::setData(object, active, "") == 0 && variable.setValue(FlowType{active});
        break;
    }
    case BOOL:
        converted = convertAndSet<bool>(variable, object);
        break;
    case INT:
        converted = convertAndSet<int32_t>(variable, object);
        break;
    case FLOAT:
        converted = convertAndSet<float>(variable, object);
        break;
    case STRING:
        converted = convertAndSet<std::string>(variable, object);
        break;
    case VECTOR3:
        converted = convertAndSet<Vector3>(variable, object);
        break;
    case COUNT:
        break;
    }
    if (!converted && PyErr_Occurred()) {
        ScriptErrorPrint().handleError();
    }
    return converted;
}

} // namespace vs::python
