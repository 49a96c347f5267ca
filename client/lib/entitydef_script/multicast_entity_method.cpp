#include "entitydef_script/multicast_entity_method.h"

#include "cstdmf/log.h"
#include "entitydef_script/client_entity_component.h"
#include "entitydef_script/entity_method_response.h"

namespace OV {

namespace {

PyObject* callSlot(PyObject* self, PyObject* args, PyObject* kwargs)
{
    return static_cast<MulticastEntityMethod*>(static_cast<PyObjectPlus*>(self))->call(args, kwargs);
}

} // namespace

PyTypeObject MulticastEntityMethod::s_type_ = [] {
    PyTypeObject type = Script::makeType("OV::MulticastEntityMethod", sizeof(MulticastEntityMethod));
    type.tp_call = &callSlot;
    return type;
}();

MulticastEntityMethod::MulticastEntityMethod(const MethodDescription& method, ScriptObject functions)
    : PyObjectPlus(&s_type_), method_(method), functions_(std::move(functions))
{
}

ScriptObject MulticastEntityMethod::callables(const ScriptObject& entity, const ScriptObject& components,
                                              const std::string& name)
{
    ScriptObject list = ScriptObject::steal(PyList_New(0));
    PyObject* own = PyObject_GetAttrString(entity.get(), name.c_str());
    if (own == nullptr) {
        PyErr_Clear();
        Py_INCREF(Py_None);
        own = Py_None;
    }
    PyList_Append(list.get(), own);
    Py_DECREF(own);
    if (!components || !PyDict_Check(components.get())) {
        return list;
    }
    PyObject* key = nullptr;
    PyObject* component = nullptr;
    for (Py_ssize_t position = 0; PyDict_Next(components.get(), &position, &key, &component);) {
        if (!ClientEntityComponent::isMethodActive(component, name)) {
            continue;
        }
        PyObject* function = PyObject_GetAttrString(component, name.c_str());
        if (function == nullptr) {
            PyErr_Clear();
            continue;
        }
        PyList_Append(list.get(), function);
        Py_DECREF(function);
    }
    return list;
}

PyObject* MulticastEntityMethod::call(PyObject* args, PyObject* kwargs)
{
    ScriptObject arguments = ScriptObject::borrow(args);
    if (kwargs != nullptr) {
        arguments = method_.args().mergeKeywordArgs(arguments, ScriptObject::borrow(kwargs));
        if (!arguments) {
            return nullptr;
        }
    }
    const EntityMethodCall step(method_, MethodReplyContext(), ScriptObject::borrow(Py_None));
    bool failed = false;
    const Py_ssize_t count = PyList_GET_SIZE(functions_.get());
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* function = PyList_GET_ITEM(functions_.get(), i);
        if (function == nullptr || function == Py_None) {
            OV_LOGF(Logging::Level::Error, "Other",
                    "MulticastEntityMethod::pyCall: pFunction_ is nullptr in the functionList(%ld)\n", long(i));
            continue;
        }
        const ScriptCallResult result = step.callScript(ScriptObject::borrow(function), arguments);
        if (result.failed) {
            PyErr_SetString(PyExc_RuntimeError, result.message.c_str());
            failed = true;
        }
    }
    if (failed) {
        return nullptr;
    }
    Py_RETURN_NONE;
}

} // namespace OV
