#include "pyscript/script_data.h"

#include <Python.h>

#include <cmath>
#include <limits>
#include <optional>

#include "pyscript/py_vector.h"

namespace Script {

namespace {

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kUint32Max = std::numeric_limits<uint32_t>::max();

bool fitsInt32(int64_t value)
{
    return value >= kInt32Min && value <= kInt32Max;
}

// Truncates toward zero into [low, high]; NaN gives 0. (Out-of-range values
// are the implementer's choice: they saturate.)
template <class T>
T truncateSaturating(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double low = double(std::numeric_limits<T>::min());
    // The largest double below 2^bits.
    constexpr double high = double(std::numeric_limits<T>::max());
    if (value <= low) {
        return std::numeric_limits<T>::min();
    }
    if (value >= high) {
        return std::numeric_limits<T>::max();
    }
    return T(value);
}

// The value of a script long when it fits 64 bits signed; the interpreter's
// overflow error is cleared.
std::optional<int64_t> longValue(PyObject* object)
{
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(object, &overflow);
    if (overflow != 0 || (value == -1 && PyErr_Occurred())) {
        PyErr_Clear();
        return std::nullopt;
    }
    return int64_t(value);
}

// The float rule: a float; an int (in the 32-bit range of an int where a C
// long is 32 bits); a long, or a wider int, within 0..4294967295.
std::optional<double> floatRule(PyObject* object)
{
    if (object == nullptr) {
        return std::nullopt;
    }
    if (PyFloat_Check(object)) {
        return PyFloat_AS_DOUBLE(object);
    }
    std::optional<int64_t> integer;
    if (PyInt_Check(object)) {
        const int64_t value = PyInt_AS_LONG(object);
        if (fitsInt32(value)) {
            return double(value);
        }
        integer = value;
    } else if (PyLong_Check(object)) {
        integer = longValue(object);
    }
    if (integer && *integer >= 0 && *integer <= kUint32Max) {
        return double(*integer);
    }
    return std::nullopt;
}

int fail(PyObject* type, const char* format, const char* name)
{
    PyErr_Format(type, format, name);
    return -1;
}

template <class Narrow>
int setNarrow(PyObject* object, Narrow& value, const char* name)
{
    int32_t wide = 0;
    if (setData(object, wide, name) != 0) {
        return -1;
    }
    if (int32_t(Narrow(wide)) != wide) {
        PyErr_SetString(PyExc_TypeError, "Integer is out of range");
        return -1;
    }
    value = Narrow(wide);
    return 0;
}

// A tuple of exactly N numbers, each as the interpreter's float conversion
// takes it.
template <class V, int N>
bool parseTuple(PyObject* object, V& value)
{
    if (object == nullptr || !PyTuple_Check(object) || PyTuple_GET_SIZE(object) != N) {
        return false;
    }
    V parsed;
    for (int i = 0; i < N; ++i) {
        const double component = PyFloat_AsDouble(PyTuple_GET_ITEM(object, i));
        if (component == -1.0 && PyErr_Occurred()) {
            return false;
        }
        parsed[i] = float(component);
    }
    value = parsed;
    return true;
}

template <class V, int N>
int setVector(PyObject* object, V& value, const char* name, const char* message)
{
    if (object != nullptr && PyVector<V>::isKind(object)) {
        value = static_cast<PyVector<V>*>(object)->getVector();
        return 0;
    }
    PyErr_Clear();
    // The whole value or nothing: a failed conversion leaves the destination
    // as it was.
    if (parseTuple<V, N>(object, value)) {
        return 0;
    }
    PyErr_Clear();
    return fail(PyExc_TypeError, message, name);
}

} // namespace

int setData(PyObject* object, int32_t& value, const char* name)
{
    if (object != nullptr) {
        if (PyInt_Check(object)) {
            const int64_t integer = PyInt_AS_LONG(object);
            if (fitsInt32(integer)) {
                value = int32_t(integer);
                return 0;
            }
        } else if (PyFloat_Check(object)) {
            value = truncateSaturating<int32_t>(PyFloat_AS_DOUBLE(object));
            return 0;
        } else if (PyLong_Check(object)) {
            const std::optional<int64_t> integer = longValue(object);
            if (integer && fitsInt32(*integer)) {
                value = int32_t(*integer);
                return 0;
            }
        }
    }
    return fail(PyExc_TypeError, "%s must be set to an int", name);
}

int setData(PyObject* object, uint32_t& value, const char* name)
{
    if (object != nullptr) {
        std::optional<int64_t> integer;
        if (PyInt_Check(object)) {
            integer = PyInt_AS_LONG(object);
        } else if (PyFloat_Check(object)) {
            value = uint32_t(truncateSaturating<int32_t>(PyFloat_AS_DOUBLE(object)));
            return 0;
        } else if (PyLong_Check(object)) {
            integer = longValue(object);
        }
        if (integer && *integer >= 0 && *integer <= kUint32Max) {
            value = uint32_t(*integer);
            return 0;
        }
    }
    return fail(PyExc_TypeError, "%s must be set to an uint32_t", name);
}

int setData(PyObject* object, uint8_t& value, const char* name)
{
    return setNarrow(object, value, name);
}

int setData(PyObject* object, int8_t& value, const char* name)
{
    return setNarrow(object, value, name);
}

int setData(PyObject* object, int16_t& value, const char* name)
{
    return setNarrow(object, value, name);
}

int setData(PyObject* object, int64_t& value, const char* name)
{
    if (object != nullptr) {
        if (PyLong_Check(object)) {
            if (const std::optional<int64_t> integer = longValue(object)) {
                value = *integer;
                return 0;
            }
        } else if (PyInt_Check(object)) {
            value = PyInt_AS_LONG(object);
            return 0;
        } else if (PyFloat_Check(object)) {
            value = truncateSaturating<int64_t>(PyFloat_AS_DOUBLE(object));
            return 0;
        }
    }
    return fail(PyExc_TypeError, "%s must be set to a long", name);
}

int setData(PyObject* object, uint64_t& value, const char* name)
{
    if (object != nullptr) {
        if (PyLong_Check(object)) {
            const unsigned long long integer = PyLong_AsUnsignedLongLong(object);
            if (!(integer == static_cast<unsigned long long>(-1) && PyErr_Occurred())) {
                value = integer;
                return 0;
            }
            PyErr_Clear();
        } else if (PyInt_Check(object)) {
            const int64_t integer = PyInt_AS_LONG(object);
            if (integer >= 0) {
                value = uint64_t(integer);
                return 0;
            }
            // A negative value beyond 32 bits would be a long where a C long is 32 bits.
            if (fitsInt32(integer)) {
                PyErr_Format(PyExc_ValueError, "Cannot set %s of type unsigned long to %d", name, int(integer));
                return -1;
            }
        } else if (PyFloat_Check(object)) {
            const double number = PyFloat_AS_DOUBLE(object);
            constexpr double twoTo63 = 9223372036854775808.0;
            if (number >= twoTo63) {
                value = truncateSaturating<uint64_t>(number);
            } else {
                value = uint64_t(truncateSaturating<int64_t>(number));
            }
            return 0;
        }
    }
    return fail(PyExc_TypeError, "%s must be set to a unsigned long", name);
}

int setData(PyObject* object, bool& value, const char* name)
{
    if (object != nullptr) {
        if (PyLong_Check(object)) {
            value = Py_SIZE(object) != 0;
            return 0;
        }
        if (PyInt_Check(object)) {
            value = PyInt_AS_LONG(object) != 0;
            return 0;
        }
        if (PyString_Check(object)) {
            const char* text = PyString_AS_STRING(object);
            if (PyString_GET_SIZE(object) == 4 && PyOS_strnicmp(text, "true", 4) == 0) {
                value = true;
                return 0;
            }
            if (PyString_GET_SIZE(object) == 5 && PyOS_strnicmp(text, "false", 5) == 0) {
                value = false;
                return 0;
            }
        }
    }
    return fail(PyExc_TypeError, "%s must be set to a bool", name);
}

int setData(PyObject* object, float& value, const char* name)
{
    if (const std::optional<double> number = floatRule(object)) {
        value = float(*number);
        return 0;
    }
    return fail(PyExc_TypeError, "%s must be set to a float", name);
}

int setData(PyObject* object, double& value, const char* name)
{
    if (const std::optional<double> number = floatRule(object)) {
        value = *number;
        return 0;
    }
    return fail(PyExc_TypeError, "%s must be set to a float", name);
}

bool setData(const ScriptObject& object, float& value, const ScriptErrorPrint& policy)
{
    if (setData(object.get(), value, "") == 0) {
        return true;
    }
    policy.handleError();
    return false;
}

int setData(PyObject* object, Vector2& value, const char* name)
{
    return setVector<Vector2, 2>(object, value, name, "%s must be set to a Vector2 or tuple of 2 floats");
}

int setData(PyObject* object, Vector3& value, const char* name)
{
    return setVector<Vector3, 3>(object, value, name, "%s must be set to a Vector3 or a tuple of 3 floats");
}

int setData(PyObject* object, Vector4& value, const char* name)
{
    return setVector<Vector4, 4>(object, value, name, "%s must be set to a Vector4 or tuple of 4 floats");
}

int setData(PyObject* object, std::string& value, const char* name)
{
    if (object != nullptr && PyUnicode_Check(object)) {
        PyObject* encoded = PyUnicode_AsUTF8String(object);
        if (encoded == nullptr) {
            return -1;
        }
        value.assign(PyString_AS_STRING(encoded), size_t(PyString_GET_SIZE(encoded)));
        Py_DECREF(encoded);
        return 0;
    }
    if (object != nullptr && PyString_Check(object)) {
        value.assign(PyString_AS_STRING(object), size_t(PyString_GET_SIZE(object)));
        return 0;
    }
    return fail(PyExc_TypeError, "%s must be set to a string.", name);
}

int setData(PyObject* object, std::u16string& value, const char* name)
{
    if (object == nullptr || !(PyString_Check(object) || PyUnicode_Check(object))) {
        return fail(PyExc_TypeError, "%s must be set to a wide string.", name);
    }
    PyObject* text = PyObject_Unicode(object);
    if (text == nullptr) {
        PyErr_Clear();
        return fail(PyExc_TypeError, "%s must be set to a wide string.", name);
    }
    // The interpreter keeps code points; wide text is UTF-16.
    const Py_UNICODE* units = PyUnicode_AS_UNICODE(text);
    const Py_ssize_t count = PyUnicode_GET_SIZE(text);
    std::u16string converted;
    converted.reserve(size_t(count));
    for (Py_ssize_t i = 0; i < count; ++i) {
        const uint32_t codePoint = uint32_t(units[i]);
        if (codePoint > 0xFFFF) {
            const uint32_t offset = codePoint - 0x10000;
            converted.push_back(char16_t(0xD800 + (offset >> 10)));
            converted.push_back(char16_t(0xDC00 + (offset & 0x3FF)));
        } else {
            converted.push_back(char16_t(codePoint));
        }
    }
    Py_DECREF(text);
    value = std::move(converted);
    return 0;
}

int setData(PyObject* object, ScriptObject& value, const char*)
{
    value = ScriptObject::borrow(object);
    return 0;
}

PyObject* getData(int32_t value)
{
    return PyInt_FromLong(value);
}

PyObject* getData(uint32_t value)
{
    if (value <= uint32_t(kInt32Max)) {
        return PyInt_FromLong(long(value));
    }
    return PyLong_FromUnsignedLong(value);
}

PyObject* getData(int64_t value)
{
    return PyLong_FromLongLong(value);
}

PyObject* getData(uint64_t value)
{
    return PyLong_FromUnsignedLongLong(value);
}

PyObject* getData(bool value)
{
    return PyBool_FromLong(value);
}

PyObject* getData(float value)
{
    return PyFloat_FromDouble(value);
}

PyObject* getData(double value)
{
    return PyFloat_FromDouble(value);
}

PyObject* getData(const std::string& value)
{
    return PyString_FromStringAndSize(value.data(), Py_ssize_t(value.size()));
}

PyObject* getData(const std::u16string& value)
{
    int byteOrder = -1; // char16_t in the machine's (little-endian) order
    return PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(value.data()), Py_ssize_t(value.size() * 2), "replace",
                                 &byteOrder);
}

PyObject* getData(const Vector2& value)
{
    return new PyVectorCopy<Vector2>(value);
}

PyObject* getData(const Vector3& value)
{
    return new PyVectorCopy<Vector3>(value);
}

PyObject* getData(const Vector4& value)
{
    return new PyVectorCopy<Vector4>(value);
}

PyObject* getData(ScriptObject value)
{
    if (!value) {
        Py_RETURN_NONE;
    }
    return value.release();
}

namespace {

std::string shownTypeName(const std::string& name)
{
    static constexpr std::string_view smartPointer = "SmartPointer<";
    if (name.size() >= 14 && name.compare(0, smartPointer.size(), smartPointer) == 0) {
        return name.substr(smartPointer.size(), name.size() - smartPointer.size() - 1);
    }
    if (name.size() >= 4 && name.compare(name.size() - 3, 3, "Ptr") == 0) {
        return name.substr(0, name.size() - 3);
    }
    const size_t end = name.find_last_not_of('*');
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

} // namespace

PyObject* raiseArgumentError(const char* functionName, int32_t minArgs, int32_t maxArgs,
                             std::span<const char* const> typeNames)
{
    std::string types;
    for (size_t i = 0; i < typeNames.size() && i < size_t(std::max(maxArgs, 0)); ++i) {
        if (i != 0) {
            types += ", ";
        }
        types += shownTypeName(typeNames[i]);
    }
    PyErr_Clear();
    if (maxArgs == 0) {
        PyErr_Format(PyExc_TypeError, "%s() takes no arguments.", functionName);
    } else if (minArgs == maxArgs) {
        const char* plural = maxArgs == 1 ? "" : "s";
        PyErr_Format(PyExc_TypeError, "%s() expects %d argument%s of type%s %s", functionName, int(maxArgs), plural,
                     plural, types.c_str());
    } else {
        PyErr_Format(PyExc_TypeError, "%s() expects between %d and %d arguments of types %s", functionName,
                     int(minArgs), int(maxArgs), types.c_str());
    }
    return nullptr;
}

} // namespace Script
