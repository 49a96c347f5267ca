#pragma once

// Converters between script values and native values, with the fixed error
// texts every binding shares.
//
// setData(object, destination, name): 0 on success; -1 with a script
// exception pending on failure, whose text names `name` (the attribute or
// argument). The object is borrowed.
// getData(value): a new reference to a new script object.
//
// The rules are those of an interpreter where a C long is 32 bits: a script
// int outside the signed 32-bit range is treated as a long.

#include <cstdint>
#include <span>
#include <string>

#include "cstdmf/vector2.h"
#include "cstdmf/vector3.h"
#include "cstdmf/vector4.h"
#include "pyscript/script_object.h"

namespace Script {

int setData(PyObject* object, int32_t& value, const char* name);
int setData(PyObject* object, uint32_t& value, const char* name);
int setData(PyObject* object, uint8_t& value, const char* name);
int setData(PyObject* object, int8_t& value, const char* name);
int setData(PyObject* object, int16_t& value, const char* name);
int setData(PyObject* object, int64_t& value, const char* name);
int setData(PyObject* object, uint64_t& value, const char* name);
int setData(PyObject* object, bool& value, const char* name);
int setData(PyObject* object, float& value, const char* name);
// The float rule kept in double precision (for times in seconds).
int setData(PyObject* object, double& value, const char* name);
int setData(PyObject* object, Vector2& value, const char* name);
int setData(PyObject* object, Vector3& value, const char* name);
int setData(PyObject* object, Vector4& value, const char* name);
// A str as its bytes; a unicode encoded as UTF-8.
int setData(PyObject* object, std::string& value, const char* name);
// A str (decoded with the interpreter's default encoding) or a unicode, as
// UTF-16 code units.
int setData(PyObject* object, std::u16string& value, const char* name);
// Any object; a new reference. Never fails.
int setData(PyObject* object, ScriptObject& value, const char* name);

// The handler form of the float conversion: a failure is handed at once to
// the policy, which reports and clears it.
bool setData(const ScriptObject& object, float& value, const ScriptErrorPrint& policy);

PyObject* getData(int32_t value);
PyObject* getData(uint32_t value);
PyObject* getData(int64_t value);
PyObject* getData(uint64_t value);
PyObject* getData(bool value);
PyObject* getData(float value);
PyObject* getData(double value);
PyObject* getData(const std::string& value);
PyObject* getData(const std::u16string& value);
PyObject* getData(const Vector2& value);
PyObject* getData(const Vector3& value);
PyObject* getData(const Vector4& value);
// The held object itself (its reference passes to the result); None when
// the holder is empty.
PyObject* getData(ScriptObject value);

// Raises the standard TypeError for a call of `functionName` with a wrong
// argument count, naming the parameter types (one name per parameter, as in
// the binding's declaration). Replaces any pending error; returns null.
PyObject* raiseArgumentError(const char* functionName, int32_t minArgs, int32_t maxArgs,
                             std::span<const char* const> typeNames);

} // namespace Script
