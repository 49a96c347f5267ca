#pragma once

// What a script gets when it reads a multicast client method from an
// entity: calling it calls the method on the entity and on each component
// that accepts it, every callable even when an earlier one raised.

#include "entitydef/method_description.h"
#include "pyscript/py_object_plus.h"

namespace OV {

class MulticastEntityMethod final : public PyObjectPlus {
public:
    // `functions`: a script list of callables, called in order.
    MulticastEntityMethod(const MethodDescription& method, ScriptObject functions);

    // The list for an entity: its own attribute, then that of each
    // component of the mapping that accepts the method.
    static ScriptObject callables(const ScriptObject& entity, const ScriptObject& components, const std::string& name);

    // None, or null with RuntimeError of the last failure set.
    PyObject* call(PyObject* args, PyObject* kwargs);

    static PyTypeObject s_type_;

private:
    const MethodDescription& method_;
    ScriptObject functions_;
};

} // namespace OV
