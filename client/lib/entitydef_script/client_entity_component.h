#pragma once

// The script object of an entity component: "entity" (read-only, the
// owning entity while it lives, through a weak reference) and "isActive"
// (read-write). While inactive, only the names of its always-active table
// stay usable: the client methods declared always active, "__init__",
// "onDestroy" and "onRestore".

#include <map>
#include <string>
#include <vector>

#include "entitydef/entity_description.h"
#include "pyscript/py_object_plus.h"

namespace OV {

class ClientEntityComponent : public PyObjectPlus {
public:
    // `entity` may be empty (no entity).
    ClientEntityComponent(PyTypeObject* type, const ScriptObject& entity, const EntityDescription* description,
                          const std::vector<MethodDescription>& clientMethods);
    ~ClientEntityComponent() override;

    static bool Check(PyObject* object) { return PyObject_TypeCheck(object, &s_type_) != 0; }

    // The entity, or empty when there is none or it is gone.
    ScriptObject entity();
    bool isActive() const { return isActive_; }
    void setActive(bool active) { isActive_ = active; }
    // Whether the name stays usable while the component is inactive.
    bool isAlwaysActive(const std::string& name) const;
    const EntityDescription* description() const { return description_; }

    static PyTypeObject s_type_;

private:
    // The weak reference; none without an entity, once it is gone, or
    // when the entity takes no weak references.
    PyObject* entityLink_ = nullptr;
    const EntityDescription* description_;
    bool isActive_ = true;
    std::map<std::string, bool> alwaysActive_;
};

} // namespace OV
