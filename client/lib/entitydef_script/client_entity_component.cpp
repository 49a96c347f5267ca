#include "entitydef_script/client_entity_component.h"

#include <new>

#include "pyscript/py_object_plus.h"
#include "pyscript/script_data.h"

namespace OV {

namespace {

using AlwaysActive = std::map<std::string, bool>;

ClientEntityComponent& self(PyObject* object)
{
    return *static_cast<ClientEntityComponent*>(object);
}

PyObject* getEntity(PyObject* object, void*)
{
    ScriptObject entity = self(object).entity();
    if (!entity) {
        Py_RETURN_NONE;
    }
    return entity.release();
}

PyObject* getIsActive(PyObject* object, void*)
{
    return PyBool_FromLong(self(object).isActive);
}

int setIsActive(PyObject* object, PyObject* value, void*)
{
    bool active = self(object).isActive;
    if (Script::setData(value, active, "isActive") != 0) {
        return -1;
    }
    self(object).isActive = active;
    return 0;
}

PyGetSetDef componentAttributes[] = {
    {const_cast<char*>("entity"), &getEntity, &Script::readOnlyAttribute, nullptr, const_cast<char*>("entity")},
    {const_cast<char*>("isActive"), &getIsActive, &setIsActive, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

void dealloc(PyObject* object)
{
    ClientEntityComponent& component = self(object);
    component.alwaysActive.~AlwaysActive();
    Py_CLEAR(component.entityLink);
    Py_TYPE(object)->tp_free(object);
}

} // namespace

PyTypeObject ClientEntityComponent::s_type_ = [] {
    PyTypeObject type{};
    type.ob_refcnt = 1;
    type.ob_type = &PyType_Type;
    type.tp_name = "ClientEntityComponent";
    type.tp_basicsize = Py_ssize_t(sizeof(ClientEntityComponent));
    type.tp_dealloc = &dealloc;
    type.tp_repr = &PyObjectPlus::_tp_repr;
    type.tp_getattro = &PyObject_GenericGetAttr;
    type.tp_setattro = &PyObject_GenericSetAttr;
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE;
    type.tp_getset = componentAttributes;
    type.tp_alloc = &PyType_GenericAlloc;
    type.tp_free = &PyObject_Del;
    return type;
}();

ScriptObject ClientEntityComponent::create(PyTypeObject* scriptType, const ScriptObject& entity,
                                           const EntityDescription* description,
                                           const std::vector<MethodDescription>& clientMethods)
{
    if (!(s_type_.tp_flags & Py_TPFLAGS_READY) && PyType_Ready(&s_type_) < 0) {
        ScriptErrorPrint("PyObjectPlus::PyObjectPlus").handleError();
    }
    PyObject* object = scriptType->tp_alloc(scriptType, 0);
    if (object == nullptr) {
        ScriptErrorPrint("ClientEntityComponent::create").handleError();
        return {};
    }
    // The allocator zeroed the fields and set the head.
    ClientEntityComponent& component = self(object);
    component.description = description;
    component.entityLink = nullptr;
    if (entity) {
        component.entityLink = PyWeakref_NewRef(entity.get(), nullptr);
        if (component.entityLink == nullptr) {
            PyErr_Clear();
        }
    }
    component.isActive = true;
    new (&component.alwaysActive) AlwaysActive();
    for (const MethodDescription& method : clientMethods) {
        component.alwaysActive[method.name()] = method.isAlwaysActive();
    }
    for (const char* name : {"__init__", "onDestroy", "onRestore"}) {
        component.alwaysActive[name] = true;
    }
    return ScriptObject::steal(object);
}

bool ClientEntityComponent::isMethodActive(PyObject* component, const std::string& methodName)
{
    if (component == nullptr || !Check(component)) {
        return false;
    }
    const ClientEntityComponent& object = self(component);
    return object.isActive || object.isAlwaysActive(methodName);
}

ScriptObject ClientEntityComponent::entity()
{
    if (entityLink == nullptr) {
        return {};
    }
    PyObject* owner = PyWeakref_GetObject(entityLink);
    if (owner == nullptr || owner == Py_None) {
        Py_CLEAR(entityLink);
        return {};
    }
    return ScriptObject::borrow(owner);
}

bool ClientEntityComponent::isAlwaysActive(const std::string& name) const
{
    const auto found = alwaysActive.find(name);
    return found != alwaysActive.end() && found->second;
}

} // namespace OV
