#include "entitydef_script/client_entity_component.h"

#include "pyscript/script_data.h"

namespace OV {

namespace {

ClientEntityComponent& self(PyObject* object)
{
    return *static_cast<ClientEntityComponent*>(static_cast<PyObjectPlus*>(object));
}

PyObject* getEntity(PyObject* object, void*)
{
    ScriptObject entity = self(object).entity();
    return entity ? entity.release() : (Py_INCREF(Py_None), Py_None);
}

PyObject* getIsActive(PyObject* object, void*)
{
    return PyBool_FromLong(self(object).isActive());
}

int setIsActive(PyObject* object, PyObject* value, void*)
{
    bool active = self(object).isActive();
    if (Script::setData(value, active, "isActive") != 0) {
        return -1;
    }
    self(object).setActive(active);
    return 0;
}

PyGetSetDef componentAttributes[] = {
    {const_cast<char*>("entity"), &getEntity, &Script::readOnlyAttribute, nullptr, const_cast<char*>("entity")},
    {const_cast<char*>("isActive"), &getIsActive, &setIsActive, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

} // namespace

PyTypeObject ClientEntityComponent::s_type_ = [] {
    PyTypeObject type = Script::makeType("ClientEntityComponent", sizeof(ClientEntityComponent));
    type.tp_getset = componentAttributes;
    return type;
}();

ClientEntityComponent::ClientEntityComponent(PyTypeObject* type, const ScriptObject& entity,
                                             const EntityDescription* description,
                                             const std::vector<MethodDescription>& clientMethods)
    : PyObjectPlus(type), description_(description)
{
    if (entity) {
        entityLink_ = PyWeakref_NewRef(entity.get(), nullptr);
        if (entityLink_ == nullptr) {
            PyErr_Clear();
        }
    }
    for (const MethodDescription& method : clientMethods) {
        alwaysActive_[method.name()] = method.isAlwaysActive();
    }
    for (const char* name : {"__init__", "onDestroy", "onRestore"}) {
        alwaysActive_[name] = true;
    }
}

ClientEntityComponent::~ClientEntityComponent()
{
    Py_XDECREF(entityLink_);
}

ScriptObject ClientEntityComponent::entity()
{
    if (entityLink_ == nullptr) {
        return {};
    }
    PyObject* entity = PyWeakref_GetObject(entityLink_);
    if (entity == nullptr || entity == Py_None) {
        Py_CLEAR(entityLink_);
        return {};
    }
    return ScriptObject::borrow(entity);
}

bool ClientEntityComponent::isAlwaysActive(const std::string& name) const
{
    const auto found = alwaysActive_.find(name);
    return found != alwaysActive_.end() && found->second;
}

} // namespace OV
