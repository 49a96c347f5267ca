#pragma once

// The DepthOfField script module: the named properties of the
// depth-of-field effect, set and read by the scripts. The effect reads its
// settings from here.

#include <Python.h>

namespace DepthOfField {

// The value of a property (a new reference), or null when it was never set.
PyObject* property(const char* name);

} // namespace DepthOfField
