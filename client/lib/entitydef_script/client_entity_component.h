#pragma once

// The script object of an entity component: "entity" (read-only, the
// owning entity while it lives, through a weak reference) and "isActive"
// (read-write). While inactive, only the names of its always-active table
// stay usable: the client methods declared always active, "__init__",
// "onDestroy" and "onRestore".
//
// Component script classes derive from this type, so an object is
// allocated by its class's allocator (with the subclass's instance
// dictionary) and its fields are constructed in place after the head.

#include <Python.h>

#include <map>
#include <string>
#include <vector>

#include "entitydef/entity_description.h"

namespace OV {

struct ClientEntityComponent : PyObject {
    // A new component of `scriptType` (this type or a script class derived
    // from it); `entity` may be empty. Empty, the script error printed,
    // when the allocation fails.
    static ScriptObject create(PyTypeObject* scriptType, const ScriptObject& entity,
                               const EntityDescription* description,
                               const std::vector<MethodDescription>& clientMethods);

    static bool Check(PyObject* object) { return PyObject_TypeCheck(object, &s_type_) != 0; }
    // Whether a component accepts the method: active, or the name stays
    // usable while inactive. False for anything but a component.
    static bool isMethodActive(PyObject* component, const std::string& methodName);

    // The entity, or empty when there is none or it is gone.
    ScriptObject entity();
    bool isAlwaysActive(const std::string& name) const;

    const EntityDescription* description;
    // The weak reference; none without an entity, once it is gone, or
    // when the entity takes no weak references.
    PyObject* entityLink;
    bool isActive;
    std::map<std::string, bool> alwaysActive;

    static PyTypeObject s_type_;
};

} // namespace OV
