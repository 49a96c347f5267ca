#pragma once

// Script values into visual-script variables.

#include "visual_scripts_system/variable/variable.h"

struct _object;
typedef _object PyObject;

namespace vs::python {

// Sets `variable` from `object` by the variable's declared type: FLOW and
// BOOL take an integer (true when not zero) or the text "true" / "false" in
// any case; INT, FLOAT and VECTOR3 what the script converters accept; STRING
// a str's bytes or a unicode's UTF-8. Anything else leaves the variable as
// it was, prints the script error and clears it; the answer is then false.
bool getFromScriptObject(Variable& variable, PyObject* object);

} // namespace vs::python
