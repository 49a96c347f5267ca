#pragma once

// Imports the script class that implements a definition: the class of the
// module's own name, which must be the base type or derive from it.

#include <Python.h>

#include <string>

#include "pyscript/script_object.h"

namespace OV::EntityDefScript {

// The class, or `fallback` (logged) when the module, the class or its
// base is wrong.
ScriptObject importType(const std::string& name, PyTypeObject* baseType, ScriptObject fallback);

} // namespace OV::EntityDefScript
