#pragma once

// The tests of script values that the data types make, kept here so that
// the types themselves need no interpreter headers. Every function runs on
// the thread that holds the interpreter and leaves no script error pending
// unless it says so.

#include <string>

#include "pyscript/script_object.h"

namespace OV::ScriptValues {

// The None object, as a new holder.
ScriptObject none();
bool isNone(PyObject* value);
// A str (or a subtype).
bool isByteString(PyObject* value);
// A unicode (or a subtype).
bool isUnicode(PyObject* value);
// What the float types accept: a float or int (or subtypes), or a long
// from 0 to 4294967295.
bool isFloatLike(PyObject* value);
// A Math.VectorN (or subtype), or a sequence of exactly n items that all
// convert to floats; n is 2, 3 or 4.
bool isVectorLike(PyObject* value, int n);
// The name of the value's script type.
std::string typeName(PyObject* value);
void clearError();
// Whether the values differ by the interpreter's three-way comparison; a
// comparison that fails counts as a difference, its error printed with
// `context`.
bool differ(PyObject* oldValue, PyObject* newValue, const char* context);

} // namespace OV::ScriptValues
