#include "visual_scripts_system/nodes/custom_nodes/python_node.h"

#include <Python.h>

#include "cstdmf/log.h"
#include "pyscript/script_data.h"
#include "visual_scripts_system/variable/variable_script.h"

namespace vs {

namespace python {

bool getFromVariable(const Variable& variable, ScriptObject& result)
{
    PyObject* value = std::visit(
        [](const auto& held) -> PyObject* {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, FlowType>) {
                return Script::getData(held.active);
            } else {
                return Script::getData(held);
            }
        },
        variable.value());
    result = ScriptObject::steal(value);
    return value != nullptr;
}

} // namespace python

PythonNode::PythonNode(std::shared_ptr<const PythonNodeType> type) : type_(std::move(type))
{
    for (const SlotDescription& slot : type_->inputs) {
        addInputSlot(slot.name, slot.type);
    }
    for (const SlotDescription& slot : type_->outputs) {
        addOutputSlot(slot.name, slot.type);
    }
}

void PythonNode::lazyInit()
{
    if (initialised_) {
        return;
    }
    initialised_ = true;
    if (type_->nodeClass) {
        instance_ = type_->nodeClass.callFunction(ScriptArgs::none(), ScriptErrorPrint());
    }
    if (!instance_) {
        OV_LOG(Logging::Level::Error, "VisualScripts:PythonNode", "Can't create visual script Python node of type {}\n",
               type_->className);
    }
}

bool PythonNode::work(float dt)
{
    lazyInit();
    if (!instance_) {
        return true;
    }
    // The inputs' own values: links are not followed, so FLOW inputs tell
    // whether the flow reached the node.
    ScriptObject inputList = ScriptObject::steal(PyList_New(Py_ssize_t(inputs.size())));
    if (!inputList) {
        ScriptErrorPrint().handleError();
        return true;
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        ScriptObject value;
        if (!python::getFromVariable(inputs[i].value, value)) {
            ScriptErrorPrint().handleError();
            value = ScriptObject::borrow(Py_None);
        }
        PyList_SET_ITEM(inputList.get(), Py_ssize_t(i), value.release());
    }
    ScriptObject time = ScriptObject::steal(PyFloat_FromDouble(dt));
    ScriptArgs args = ScriptArgs::steal(PyTuple_Pack(2, time.get(), inputList.get()));
    const ScriptObject result = instance_.callMethod("work", args, ScriptErrorPrint());
    // A failed call was reported by the policy; the node finishes.
    if (!result || result.get() == Py_None) {
        return true;
    }
    return takeResult(result.get());
}

bool PythonNode::takeResult(PyObject* result)
{
    if (!PyTuple_Check(result) || PyTuple_GET_SIZE(result) != 2 || !PyList_Check(PyTuple_GET_ITEM(result, 1))) {
        PyErr_Format(PyExc_TypeError, "%s.work must return None or a pair (finished, list of outputs), not %s",
                     type_->className.c_str(), Py_TYPE(result)->tp_name);
        ScriptErrorPrint().handleError();
        return true;
    }
    PyObject* values = PyTuple_GET_ITEM(result, 1);
    for (Py_ssize_t k = 0; k < PyList_GET_SIZE(values); ++k) {
        // Values beyond the outputs have no slot to go to.
        const bool converted = size_t(k) < outputs.size() &&
                               python::getFromScriptObject(outputs[size_t(k)].value, PyList_GET_ITEM(values, k));
        if (!converted) {
            OV_LOG(Logging::Level::Error, "VisualScripts:PythonNode",
                   "can't convert python var to vs::Variable at index {} in node {}\n", k, typeName());
        }
    }
    bool finished = true;
    if (Script::setData(PyTuple_GET_ITEM(result, 0), finished, "") != 0) {
        ScriptErrorPrint().handleError();
        finished = true;
    }
    return finished;
}

void PythonNode::reset()
{
    lazyInit();
    if (instance_) {
        instance_.callMethod("reset", ScriptArgs::none(), ScriptErrorPrint());
    }
}

} // namespace vs
