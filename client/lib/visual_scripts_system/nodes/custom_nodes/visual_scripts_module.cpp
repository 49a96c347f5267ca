#include "visual_scripts_system/nodes/custom_nodes/visual_scripts_module.h"

#include <Python.h>

#include <array>
#include <memory>
#include <optional>

#include "cstdmf/log.h"
#include "pyscript/py_module_link.h"
#include "pyscript/py_object_plus.h"
#include "visual_scripts_system/nodes/custom_nodes/python_node.h"
#include "visual_scripts_system/nodes/nodes_registrator.h"
#include "visual_scripts_system/space_scripts.h"
#include "visual_scripts_system/system.h"
#include "visual_scripts_system/variable/variable_script.h"

namespace vs::python {

namespace DataType_Wrapper_Namespace {

// Carries the constants of vs::DataType as class attributes.
struct DataType_Py_Wrapper {
    static PyTypeObject s_type_;
    static constexpr std::array<std::pair<const char*, int32_t>, 7> entries{{
        {"FLOW", FLOW},
        {"INT", INT},
        {"FLOAT", FLOAT},
        {"BOOL", BOOL},
        {"STRING", STRING},
        {"VECTOR3", VECTOR3},
        {"COUNT", COUNT},
    }};
};

PyTypeObject DataType_Py_Wrapper::s_type_ = Script::makeType("PyWrapper_Enum_Class", sizeof(PyObject));

} // namespace DataType_Wrapper_Namespace

namespace {

constexpr const char* kCategory = "VisualScriptsPython";

// Every script node type registered, for the release at script shutdown.
// Main thread only.
std::vector<std::weak_ptr<PythonNodeType>>& registeredTypes()
{
    static std::vector<std::weak_ptr<PythonNodeType>> types;
    return types;
}

// A text as bytes (a unicode name in the default encoding); empty on failure.
std::optional<std::string> textOf(PyObject* object, bool defaultEncoding)
{
    if (object != nullptr && PyUnicode_Check(object) && defaultEncoding) {
        ScriptObject encoded = ScriptObject::steal(PyUnicode_AsEncodedString(object, nullptr, nullptr));
        if (!encoded) {
            return std::nullopt;
        }
        return std::string(PyString_AS_STRING(encoded.get()), size_t(PyString_GET_SIZE(encoded.get())));
    }
    std::string text;
    if (Script::setData(object, text, "") != 0) {
        return std::nullopt;
    }
    return text;
}

// The class's own attribute dictionary (borrowed), or null.
PyObject* ownDictionary(PyObject* nodeClass)
{
    if (PyClass_Check(nodeClass)) {
        return reinterpret_cast<PyClassObject*>(nodeClass)->cl_dict;
    }
    return reinterpret_cast<PyTypeObject*>(nodeClass)->tp_dict;
}

std::vector<SlotDescription> readSlots(PyObject* dictionary, const char* attribute, const char* word,
                                       const std::string& className)
{
    std::vector<SlotDescription> slots;
    PyObject* list = dictionary != nullptr ? PyDict_GetItemString(dictionary, attribute) : nullptr;
    if (list == nullptr) {
        return slots; // no list of its own: no slots
    }
    Script::ScriptList checked;
    if (Script::setData(list, checked, attribute) != 0) {
        ScriptErrorPrint().handleError();
        return slots;
    }
    for (Py_ssize_t k = 0; k < PyList_GET_SIZE(list); ++k) {
        PyObject* entry = PyList_GET_ITEM(list, k);
        const bool pair = (PyTuple_Check(entry) || PyList_Check(entry)) && PySequence_Size(entry) == 2;
        ScriptObject name = pair ? ScriptObject::steal(PySequence_GetItem(entry, 0)) : ScriptObject();
        std::optional<std::string> slotName;
        if (!pair) {
            PyErr_Format(PyExc_TypeError, "%s must be set to a ScriptTuple object. Got %s type instead.", "",
                         Py_TYPE(entry)->tp_name);
        } else {
            slotName = textOf(name.get(), false);
        }
        if (!slotName) {
            ScriptErrorPrint().handleError();
            OV_LOG(Logging::Level::Error, kCategory, "Can't read name of {} slot{} in class {}\n", word, k, className);
            continue;
        }
        ScriptObject typeObject = ScriptObject::steal(PySequence_GetItem(entry, 1));
        int32_t type = 0;
        if (Script::setData(typeObject.get(), type, "") != 0) {
            ScriptErrorPrint().handleError();
            OV_LOG(Logging::Level::Error, kCategory, "Can't read Datatype of {} slot{} in class {}\n", word, k,
                   className);
            continue;
        }
        if (type < FLOW || type > VECTOR3) {
            OV_LOG(Logging::Level::Error, kCategory, "Datatype of {} slot{} is out of range in class {}\n", word, k,
                   className);
            continue;
        }
        slots.push_back({std::move(*slotName), DataType(type)});
    }
    return slots;
}

} // namespace

void registerNodes(const Script::ScriptSequence& classes)
{
    PyObject* sequence = classes.object.get();
    for (Py_ssize_t i = 0; i < PySequence_Size(sequence); ++i) {
        ScriptObject nodeClass = ScriptObject::steal(PySequence_GetItem(sequence, i));
        if (!nodeClass || !(PyClass_Check(nodeClass.get()) || PyType_Check(nodeClass.get()))) {
            PyErr_Clear();
            OV_LOG(Logging::Level::Error, kCategory, "Can't extract class object at item {}\n", i);
            continue;
        }
        ScriptObject nameObject = ScriptObject::steal(PyObject_GetAttrString(nodeClass.get(), "__name__"));
        std::optional<std::string> name = textOf(nameObject.get(), true);
        if (!name) {
            ScriptErrorPrint().handleError();
            name.emplace();
        }
        PyObject* dictionary = ownDictionary(nodeClass.get());
        auto type = std::make_shared<PythonNodeType>();
        type->className = name->empty() ? std::string("DefaultPythonNode") : *name;
        type->inputs = readSlots(dictionary, "INPUT_SLOTS", "input", type->className);
        type->outputs = readSlots(dictionary, "OUTPUT_SLOTS", "output", type->className);
        type->nodeClass = std::move(nodeClass);
        std::erase_if(registeredTypes(), [](const auto& registered) { return registered.expired(); });
        registeredTypes().push_back(type);
        const std::string typeName = type->className;
        NodesRegistrator::registerType<PythonNode>(categories::python, typeName,
                                                   std::shared_ptr<const PythonNodeType>(std::move(type)));
    }
}

void invoke(const std::string& eventName, const Script::ScriptList& params)
{
    if (eventName.empty()) {
        OV_LOG(Logging::Level::Error, kCategory, "can't extract event name\n");
        return;
    }
    System* system = cameraSpaceScripts();
    BaseNode* node = system != nullptr ? system->eventNode(eventName) : nullptr;
    if (node == nullptr) {
        return;
    }
    PyObject* list = params.object.get();
    bool slotMissing = false;
    for (Py_ssize_t k = 0; k < PyList_GET_SIZE(list); ++k) {
        PyObject* item = PyList_GET_ITEM(list, k);
        if (!PyTuple_Check(item) || PyTuple_GET_SIZE(item) < 2) {
            PyErr_Format(PyExc_TypeError, "%s must be set to a ScriptTuple object. Got %s type instead.", "",
                         Py_TYPE(item)->tp_name);
            ScriptErrorPrint().handleError();
            return;
        }
        std::string slotName;
        if (Script::setData(PyTuple_GET_ITEM(item, 0), slotName, "") != 0) {
            ScriptErrorPrint().handleError();
            OV_LOG(Logging::Level::Error, kCategory, "can't extract slot name in event\n");
            return;
        }
        Slot* slot = nullptr;
        for (Slot& output : node->outputs) {
            if (output.name == slotName) {
                slot = &output;
                break;
            }
        }
        if (slot == nullptr) {
            OV_LOG(Logging::Level::Error, kCategory, "Slot with name {} not found in node {}\n", slotName, eventName);
            slotMissing = true;
            continue;
        }
        if (!getFromScriptObject(slot->value, PyTuple_GET_ITEM(item, 1))) {
            OV_LOG(Logging::Level::Error, kCategory,
                   "can't convert python var to vs::Variable at index {} in node {}\n", k, node->typeName());
        }
    }
    if (!slotMissing) {
        system->pushEventNodeToWork(*node);
    }
}

void releaseScriptClasses()
{
    for (const std::weak_ptr<PythonNodeType>& registered : registeredTypes()) {
        if (const std::shared_ptr<PythonNodeType> type = registered.lock()) {
            type->nodeClass.reset();
        }
    }
    registeredTypes().clear();
}

namespace {

class ReleaseScriptClasses final : public Script::FiniTimeJob {
public:
    ReleaseScriptClasses() : Script::FiniTimeJob(1) {}
    void fini() override { releaseScriptClasses(); }
};

const ReleaseScriptClasses releaseAtShutdown;

const PyFacrotyMethodLinkEnum<DataType_Wrapper_Namespace::DataType_Py_Wrapper> dataTypeLink("VisualScripts",
                                                                                            "DataType");
const Script::ModuleFunction<&registerNodes, "registerNodes", "VisualScriptsPython"> registerNodesLink("VisualScripts");
const Script::ModuleFunction<&invoke, "invoke", "VisualScriptsPython"> invokeLink("VisualScripts");

} // namespace

} // namespace vs::python
