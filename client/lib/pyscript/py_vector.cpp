#include "pyscript/py_vector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "pyscript/py_module_link.h"
#include "pyscript/script_data.h"

namespace Script {

int allowNaNFlag = 1;

} // namespace Script

namespace {

template <class V>
struct Traits;
template <>
struct Traits<Vector2> {
    static constexpr int size = 2;
    static constexpr const char* typeName = "Math.Vector2";
};
template <>
struct Traits<Vector3> {
    static constexpr int size = 3;
    static constexpr const char* typeName = "Math.Vector3";
};
template <>
struct Traits<Vector4> {
    static constexpr int size = 4;
    static constexpr const char* typeName = "Math.Vector4";
};

template <class V>
constexpr int sizeOf = Traits<V>::size;

template <class V>
float squaredLength(const V& v)
{
    float sum = 0.f;
    for (int i = 0; i < sizeOf<V>; ++i) {
        sum += v[i] * v[i];
    }
    return sum;
}

template <class V>
V normalised(const V& v)
{
    const float squared = squaredLength(v);
    V result;
    if (std::isinf(squared)) {
        for (int i = 0; i < sizeOf<V>; ++i) {
            result[i] = std::nanf("");
        }
        return result;
    }
    const float length = std::sqrt(squared);
    if (length == 0.f) {
        return result;
    }
    for (int i = 0; i < sizeOf<V>; ++i) {
        result[i] = v[i] / length;
    }
    return result;
}

template <class V>
V difference(const V& a, const V& b)
{
    V result;
    for (int i = 0; i < sizeOf<V>; ++i) {
        result[i] = a[i] - b[i];
    }
    return result;
}

template <class V>
V sum(const V& a, const V& b)
{
    V result;
    for (int i = 0; i < sizeOf<V>; ++i) {
        result[i] = a[i] + b[i];
    }
    return result;
}

template <class V>
V scaled(const V& v, float factor)
{
    V result;
    for (int i = 0; i < sizeOf<V>; ++i) {
        result[i] = v[i] * factor;
    }
    return result;
}

Vector3 cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Division as the types define it: Vector2 and Vector3 multiply by the
// single-precision reciprocal, Vector4 divides.
template <class V>
V divided(const V& v, float divisor)
{
    if constexpr (sizeOf<V> == 4) {
        V result;
        for (int i = 0; i < 4; ++i) {
            result[i] = v[i] / divisor;
        }
        return result;
    } else {
        return scaled(v, 1.f / divisor);
    }
}

template <class V>
PyObject* newVector(const V& value)
{
    return new PyVectorCopy<V>(value);
}

template <class V>
PyVector<V>* asVector(PyObject* object)
{
    return static_cast<PyVector<V>*>(static_cast<PyObjectPlus*>(object));
}

// The float rule of vector arguments: raises " must be set to a float" (an
// empty name) and leaves it pending on failure.
std::optional<float> floatArgument(PyObject* object)
{
    float value = 0.f;
    if (Script::setData(object, value, "") != 0) {
        return std::nullopt;
    }
    return value;
}

// A number operand of the operators: the float rule, any error cleared.
std::optional<float> numberOperand(PyObject* object)
{
    std::optional<float> value = floatArgument(object);
    if (!value) {
        PyErr_Clear();
    }
    return value;
}

// A vector operand of the operators: a kind of the vector type, or a tuple
// of N numbers; any error cleared.
template <class V>
std::optional<V> vectorOperand(PyObject* object)
{
    V value;
    if (Script::setData(object, value, "") != 0) {
        PyErr_Clear();
        return std::nullopt;
    }
    return value;
}

template <class V>
bool nanAllowed(const V& value)
{
    if (Script::allowNaNFlag != 0) {
        return true;
    }
    for (int i = 0; i < sizeOf<V>; ++i) {
        if (std::isnan(value[i])) {
            PyErr_SetString(PyExc_FloatingPointError, "we've got NaN Vector here");
            return false;
        }
    }
    return true;
}

// The value that `set` (and construction) makes of its arguments.
template <class V>
bool valueFromSetArguments(PyObject* args, V& value)
{
    PyObject* source = args;
    PyObject* listItems = nullptr;
    if (PyTuple_GET_SIZE(args) == 1) {
        PyObject* argument = PyTuple_GET_ITEM(args, 0);
        if (PyTuple_Check(argument)) {
            source = argument;
        } else if (PyList_Check(argument)) {
            listItems = PyList_AsTuple(argument);
            if (listItems == nullptr) {
                return false;
            }
            source = listItems;
        } else if (PyVector<V>::isKind(argument)) {
            value = asVector<V>(argument)->getVector();
            return true;
        } else if (const std::optional<float> number = floatArgument(argument)) {
            for (int i = 0; i < sizeOf<V>; ++i) {
                value[i] = *number;
            }
            return true;
        } else {
            PyErr_Clear();
        }
    }
    const int result = Script::setData(source, value, "");
    Py_XDECREF(listItems);
    if (result != 0) {
        PyErr_Format(PyExc_TypeError, "Vector.set must be set to a sequence of %d floats, or one float", sizeOf<V>);
        return false;
    }
    return true;
}

// A constructor argument: the arguments make a temporary vector as the
// constructor does.
template <class V>
bool constructorArgument(PyObject* args, V& value)
{
    value = V{};
    if (PyTuple_GET_SIZE(args) == 0) {
        return true;
    }
    return valueFromSetArguments(args, value) && nanAllowed(value);
}

// A vector argument: the one argument as a vector or tuple, else the whole
// argument tuple as one.
template <class V>
bool vectorArgument(PyObject* args, V& value)
{
    if (PyTuple_GET_SIZE(args) == 1 && Script::setData(PyTuple_GET_ITEM(args, 0), value, "argument 1") == 0) {
        return true;
    }
    PyErr_Clear();
    return Script::setData(args, value, "argument 1") == 0;
}

PyObject* raiseType(const char* text)
{
    PyErr_SetString(PyExc_TypeError, text);
    return nullptr;
}

template <class V>
struct Methods {
    static constexpr int N = sizeOf<V>;

    static V value(PyObject* self) { return asVector<V>(self)->getVector(); }

    static PyObject* write(PyObject* self, const V& newValue)
    {
        if (!asVector<V>(self)->safeSetVector(newValue)) {
            return nullptr;
        }
        Py_RETURN_NONE;
    }

    static PyObject* pyNew(PyTypeObject*, PyObject* args, PyObject*)
    {
        auto* vector = new PyVectorCopy<V>();
        if (PyTuple_GET_SIZE(args) > 0) {
            V initial;
            if (!valueFromSetArguments(args, initial) || !vector->safeSetVector(initial)) {
                Py_DECREF(vector);
                return nullptr;
            }
        }
        return vector;
    }

    static PyObject* set(PyObject* self, PyObject* args, PyObject*)
    {
        V newValue;
        if (!valueFromSetArguments(args, newValue)) {
            return nullptr;
        }
        return write(self, newValue);
    }

    static PyObject* scale(PyObject* self, PyObject* args, PyObject*)
    {
        if (PyTuple_GET_SIZE(args) != 1) {
            return raiseType("Vector.scale expects a float argument");
        }
        const std::optional<float> factor = numberOperand(PyTuple_GET_ITEM(args, 0));
        if (!factor) {
            return raiseType("Vector.scale expects a float argument");
        }
        return newVector(scaled(value(self), *factor));
    }

    static PyObject* dot(PyObject* self, PyObject* args, PyObject*)
    {
        V other;
        if (!constructorArgument(args, other)) {
            return nullptr;
        }
        const V own = value(self);
        float result = 0.f;
        for (int i = 0; i < N; ++i) {
            result += own[i] * other[i];
        }
        return PyFloat_FromDouble(result);
    }

    static PyObject* normalise(PyObject* self, PyObject* args, PyObject*)
    {
        if (PyTuple_GET_SIZE(args) != 0) {
            return raiseType("Vector.normalise takes no arguments (nor does it brook any dissent :)");
        }
        return write(self, normalised(value(self)));
    }

    static PyObject* unitVector(PyObject* self, PyObject* args, PyObject*)
    {
        if (PyTuple_GET_SIZE(args) != 0) {
            return raiseType("Vector.unitVector takes no arguments");
        }
        return newVector(normalised(value(self)));
    }

    template <bool AsList>
    static PyObject* sequence(PyObject* self, PyObject* args, PyObject*)
    {
        if (PyTuple_GET_SIZE(args) != 0) {
            return raiseType(AsList ? "Vector.list takes no arguments" : "Vector.tuple takes no arguments");
        }
        const V own = value(self);
        PyObject* result = AsList ? PyList_New(N) : PyTuple_New(N);
        if (result == nullptr) {
            return nullptr;
        }
        for (int i = 0; i < N; ++i) {
            PyObject* component = PyFloat_FromDouble(own[i]);
            if (component == nullptr) {
                Py_DECREF(result);
                return nullptr;
            }
            if (AsList) {
                PyList_SET_ITEM(result, i, component);
            } else {
                PyTuple_SET_ITEM(result, i, component);
            }
        }
        return result;
    }

    template <bool Squared>
    static PyObject* distance(PyObject* self, PyObject* args, PyObject*)
    {
        V other;
        if (!vectorArgument(args, other)) {
            return nullptr;
        }
        const float squared = squaredLength(difference(value(self), other));
        return PyFloat_FromDouble(Squared ? squared : std::sqrt(squared));
    }

    static PyObject* dirTo(PyObject* self, PyObject* args, PyObject*)
    {
        V other;
        if (!vectorArgument(args, other)) {
            return nullptr;
        }
        return newVector(normalised(difference(other, value(self))));
    }

    static PyObject* cross2D(PyObject* self, PyObject* args, PyObject*)
    {
        if constexpr (N == 4) {
            return raiseType("No cross2D for this type of vector");
        } else {
            V other;
            if (!constructorArgument(args, other)) {
                return nullptr;
            }
            const V own = value(self);
            const int second = N == 2 ? 1 : 2;
            return PyFloat_FromDouble(own[0] * other[second] - own[second] * other[0]);
        }
    }

    template <bool Squared>
    static PyObject* flatDistance(PyObject* self, PyObject* args, PyObject*)
    {
        if constexpr (N != 3) {
            return raiseType(Squared ? "No flatDistSqrTo for this type of vector"
                                     : "No flatDistTo for this type of vector");
        } else {
            Vector3 other;
            if (!vectorArgument(args, other)) {
                return nullptr;
            }
            const Vector3 own = value(self);
            const float dx = own.x - other.x;
            const float dz = own.z - other.z;
            const float squared = dx * dx + dz * dz;
            return PyFloat_FromDouble(Squared ? squared : std::sqrt(squared));
        }
    }

    static PyObject* flatDirTo(PyObject* self, PyObject* args, PyObject*)
    {
        if constexpr (N != 3) {
            return raiseType("No flatDirTo for this type of vector");
        } else {
            Vector3 other;
            if (!constructorArgument(args, other)) {
                return nullptr;
            }
            const Vector3 own = value(self);
            return newVector(normalised(Vector3(other.x - own.x, 0.f, other.z - own.z)));
        }
    }

    static PyObject* flatVector(PyObject* self, PyObject* args, PyObject*)
    {
        if constexpr (N != 3) {
            return raiseType("No flat for this type of vector");
        } else {
            if (PyTuple_GET_SIZE(args) != 0) {
                return raiseType("Vector3.flat takes no arguments");
            }
            const Vector3 own = value(self);
            return newVector(Vector3(own.x, 0.f, own.z));
        }
    }

    static PyObject* yawTo(PyObject* self, PyObject* args, PyObject*)
    {
        if constexpr (N != 3) {
            return raiseType("No yawTo for this type of vector");
        } else {
            Vector3 other;
            if (!vectorArgument(args, other)) {
                return nullptr;
            }
            const Vector3 own = value(self);
            return PyFloat_FromDouble(std::atan2(other.x - own.x, other.z - own.z));
        }
    }

    static PyObject* setPitchYaw(PyObject* self, PyObject* args, PyObject*)
    {
        if constexpr (N != 3) {
            return raiseType("No setPitchYaw for this type of vector");
        } else {
            if (PyTuple_GET_SIZE(args) != 2) {
                return raiseType("Vector3.setPitchYaw expects two float arguments: pitch and yaw");
            }
            const std::optional<float> pitch = floatArgument(PyTuple_GET_ITEM(args, 0));
            if (!pitch) {
                return nullptr;
            }
            const std::optional<float> yaw = floatArgument(PyTuple_GET_ITEM(args, 1));
            if (!yaw) {
                return nullptr;
            }
            const float cosPitch = std::cos(*pitch);
            return write(self, Vector3(std::sin(*yaw) * cosPitch, -std::sin(*pitch), std::cos(*yaw) * cosPitch));
        }
    }

    static PyObject* getState(PyObject* self, PyObject*, PyObject*)
    {
        const V own = value(self);
        unsigned char bytes[4 * N];
        for (int i = 0; i < N; ++i) {
            const float component = own[i];
            uint32_t bits = 0;
            std::memcpy(&bits, &component, 4);
            for (int b = 0; b < 4; ++b) {
                bytes[4 * i + b] = static_cast<unsigned char>(bits >> (8 * b));
            }
        }
        return PyString_FromStringAndSize(reinterpret_cast<const char*>(bytes), 4 * N);
    }

    static PyObject* setState(PyObject* self, PyObject* args, PyObject*)
    {
        PyObject* state = PyTuple_GET_SIZE(args) == 1 ? PyTuple_GET_ITEM(args, 0) : nullptr;
        if (state == nullptr || !PyString_Check(state) || PyString_GET_SIZE(state) != 4 * N) {
            return raiseType("__setstate__ called with invalid type\n");
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(PyString_AS_STRING(state));
        V restored;
        for (int i = 0; i < N; ++i) {
            uint32_t bits = 0;
            for (int b = 0; b < 4; ++b) {
                bits |= uint32_t(bytes[4 * i + b]) << (8 * b);
            }
            std::memcpy(&restored[i], &bits, 4);
        }
        return write(self, restored);
    }

    // Attributes.

    template <int Index>
    static PyObject* getComponent(PyObject* self, void*)
    {
        return PyFloat_FromDouble(value(self)[Index]);
    }

    template <int Index>
    static int setComponent(PyObject* self, PyObject* newComponent, void*)
    {
        const std::optional<float> component = floatArgument(newComponent);
        if (!component) {
            return -1;
        }
        V changed = value(self);
        changed[Index] = *component;
        return asVector<V>(self)->safeSetVector(changed) ? 0 : -1;
    }

    static PyObject* getLength(PyObject* self, void*)
    {
        return PyFloat_FromDouble(std::sqrt(squaredLength(value(self))));
    }
    static PyObject* getLengthSquared(PyObject* self, void*) { return PyFloat_FromDouble(squaredLength(value(self))); }
    static PyObject* getIsReference(PyObject* self, void*) { return PyBool_FromLong(asVector<V>(self)->isReference()); }
    static PyObject* getIsReadOnly(PyObject* self, void*) { return PyBool_FromLong(asVector<V>(self)->isReadOnly()); }

    static PyObject* getYaw(PyObject* self, void*)
    {
        const V own = value(self);
        return PyFloat_FromDouble(std::atan2(own[0], own[2]));
    }

    static PyObject* getPitch(PyObject* self, void*)
    {
        const V own = value(self);
        return PyFloat_FromDouble(-std::atan2(own[1], std::sqrt(own[0] * own[0] + own[2] * own[2])));
    }

    // Number protocol: a slot that cannot use its operands answers
    // NotImplemented, so the interpreter tries the other operand.

    static PyObject* notImplemented()
    {
        PyErr_Clear();
        Py_INCREF(Py_NotImplemented);
        return Py_NotImplemented;
    }

    static PyObject* add(PyObject* a, PyObject* b)
    {
        const std::optional<V> left = vectorOperand<V>(a);
        const std::optional<V> right = left ? vectorOperand<V>(b) : std::nullopt;
        return right ? newVector(sum(*left, *right)) : notImplemented();
    }

    static PyObject* subtract(PyObject* a, PyObject* b)
    {
        const std::optional<V> left = vectorOperand<V>(a);
        const std::optional<V> right = left ? vectorOperand<V>(b) : std::nullopt;
        return right ? newVector(difference(*left, *right)) : notImplemented();
    }

    static PyObject* multiply(PyObject* a, PyObject* b)
    {
        if constexpr (N == 3) {
            if (PyVector<V>::isKind(a) && PyVector<V>::isKind(b)) {
                return newVector(cross(value(a), value(b)));
            }
        }
        if (PyVector<V>::isKind(a)) {
            if (const std::optional<float> factor = numberOperand(b)) {
                return newVector(scaled(value(a), *factor));
            }
        } else if (PyVector<V>::isKind(b)) {
            if (const std::optional<float> factor = numberOperand(a)) {
                return newVector(scaled(value(b), *factor));
            }
        }
        return notImplemented();
    }

    static PyObject* divide(PyObject* a, PyObject* b)
    {
        if (PyVector<V>::isKind(a)) {
            if (const std::optional<float> divisor = numberOperand(b)) {
                return newVector(divided(value(a), *divisor));
            }
        }
        return notImplemented();
    }

    static PyObject* negative(PyObject* a) { return newVector(scaled(value(a), -1.f)); }
    static PyObject* positive(PyObject* a) { return newVector(value(a)); }
    static int nonZero(PyObject* a) { return squaredLength(value(a)) > 0.f; }

    static PyObject* writeInPlace(PyObject* self, const V& newValue)
    {
        if (!asVector<V>(self)->safeSetVector(newValue)) {
            return nullptr;
        }
        Py_INCREF(self);
        return self;
    }

    static PyObject* inPlaceAdd(PyObject* a, PyObject* b)
    {
        const std::optional<V> right = PyVector<V>::isKind(a) ? vectorOperand<V>(b) : std::nullopt;
        return right ? writeInPlace(a, sum(value(a), *right)) : notImplemented();
    }

    static PyObject* inPlaceSubtract(PyObject* a, PyObject* b)
    {
        const std::optional<V> right = PyVector<V>::isKind(a) ? vectorOperand<V>(b) : std::nullopt;
        return right ? writeInPlace(a, difference(value(a), *right)) : notImplemented();
    }

    static PyObject* inPlaceMultiply(PyObject* a, PyObject* b)
    {
        if (!PyVector<V>::isKind(a)) {
            return notImplemented();
        }
        if constexpr (N == 3) {
            if (PyVector<V>::isKind(b)) {
                return writeInPlace(a, cross(value(a), value(b)));
            }
        }
        if (const std::optional<float> factor = numberOperand(b)) {
            return writeInPlace(a, scaled(value(a), *factor));
        }
        return notImplemented();
    }

    static PyObject* inPlaceDivide(PyObject* a, PyObject* b)
    {
        if (!PyVector<V>::isKind(a)) {
            return notImplemented();
        }
        if (const std::optional<float> divisor = numberOperand(b)) {
            return writeInPlace(a, divided(value(a), *divisor));
        }
        return notImplemented();
    }

    static PyObject* richCompare(PyObject* a, PyObject* b, int operation)
    {
        if (!PyVector<V>::isKind(a) || !PyVector<V>::isKind(b)) {
            return notImplemented();
        }
        // Both held while they are read.
        const ScriptObject holdA = ScriptObject::borrow(a);
        const ScriptObject holdB = ScriptObject::borrow(b);
        const V left = value(a);
        const V right = value(b);
        int order = 0; // -1, 0, 1: the first differing component decides
        for (int i = 0; i < N && order == 0; ++i) {
            if (left[i] != right[i]) {
                order = left[i] < right[i] ? -1 : 1;
            }
        }
        bool result = false;
        switch (operation) {
        case Py_EQ:
            result = order == 0;
            break;
        case Py_NE:
            result = order != 0;
            break;
        case Py_LT:
            result = order < 0;
            break;
        case Py_LE:
            result = order <= 0;
            break;
        case Py_GT:
            result = order > 0;
            break;
        case Py_GE:
            result = order >= 0;
            break;
        default:
            return notImplemented();
        }
        return PyBool_FromLong(result);
    }

    // Sequence protocol.

    static Py_ssize_t length(PyObject*) { return N; }

    static PyObject* item(PyObject* self, Py_ssize_t index)
    {
        if (index < 0 || index >= N) {
            PyErr_SetString(PyExc_IndexError, "Vector index out of range");
            return nullptr;
        }
        return PyFloat_FromDouble(value(self)[int(index)]);
    }

    static int assignItem(PyObject* self, Py_ssize_t index, PyObject* newComponent)
    {
        if (index < 0 || index >= N) {
            PyErr_SetString(PyExc_IndexError, "Vector assignment index out of range");
            return -1;
        }
        if (newComponent == nullptr) {
            PyErr_SetString(PyExc_TypeError, "Vector elements cannot be deleted");
            return -1;
        }
        float component = 0.f;
        if (Script::setData(newComponent, component, "Vector element") != 0) {
            return -1;
        }
        V changed = value(self);
        changed[int(index)] = component;
        return asVector<V>(self)->safeSetVector(changed) ? 0 : -1;
    }

    static PyObject* slice(PyObject* self, Py_ssize_t from, Py_ssize_t to)
    {
        const Py_ssize_t start = std::max<Py_ssize_t>(from, 0);
        const Py_ssize_t end = std::max(std::min<Py_ssize_t>(to, N), start);
        const V own = value(self);
        if (end - start == N) {
            Py_INCREF(self);
            return self;
        }
        switch (end - start) {
        case 0:
            return PyTuple_New(0);
        case 1:
            return Py_BuildValue("(d)", double(own[int(start)]));
        case 2:
            return newVector(Vector2(own[int(start)], own[int(start) + 1]));
        default:
            return newVector(Vector3(own[int(start)], own[int(start) + 1], own[int(start) + 2]));
        }
    }

    static PyObject* text(PyObject* self)
    {
        const V own = value(self);
        std::string result = "(";
        for (int i = 0; i < N; ++i) {
            char number[32];
            // A NaN prints as "nan" whatever its sign bit.
            std::snprintf(number, sizeof number, "%g", std::isnan(own[i]) ? double(NAN) : double(own[i]));
            if (i != 0) {
                result += ", ";
            }
            result += number;
        }
        result += ")";
        return PyString_FromStringAndSize(result.data(), Py_ssize_t(result.size()));
    }

    static PyMethodDef* methods()
    {
        constexpr int flags = METH_VARARGS | METH_KEYWORDS;
        const auto f = [](PyCFunctionWithKeywords function) {
            return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
        };
        static PyMethodDef table[] = {
            {"set", f(&set), flags, nullptr},
            {"scale", f(&scale), flags, nullptr},
            {"dot", f(&dot), flags, nullptr},
            {"normalise", f(&normalise), flags, nullptr},
            {"unitVector", f(&unitVector), flags, nullptr},
            {"tuple", f(&sequence<false>), flags, nullptr},
            {"list", f(&sequence<true>), flags, nullptr},
            {"distTo", f(&distance<false>), flags, nullptr},
            {"distSqrTo", f(&distance<true>), flags, nullptr},
            {"dirTo", f(&dirTo), flags, nullptr},
            {"cross2D", f(&cross2D), flags, nullptr},
            {"flatDistTo", f(&flatDistance<false>), flags, nullptr},
            {"flatDistSqrTo", f(&flatDistance<true>), flags, nullptr},
            {"flatDirTo", f(&flatDirTo), flags, nullptr},
            {"flatVector", f(&flatVector), flags, nullptr},
            {"yawTo", f(&yawTo), flags, nullptr},
            {"setPitchYaw", f(&setPitchYaw), flags, nullptr},
            {"__getstate__", f(&getState), flags, nullptr},
            {"__setstate__", f(&setState), flags, nullptr},
            {nullptr, nullptr, 0, nullptr},
        };
        return table;
    }

    static PyGetSetDef* attributes()
    {
        static char lengthName[] = "length";
        static char lengthSquaredName[] = "lengthSquared";
        static char isReferenceName[] = "isReference";
        static char isReadOnlyName[] = "isReadOnly";
        static char yawName[] = "yaw";
        static char pitchName[] = "pitch";
        static char names[4][2] = {"x", "y", "z", "w"};
        static PyGetSetDef table[] = {
            {names[0], &getComponent<0>, &setComponent<0>, nullptr, nullptr},
            {names[1], &getComponent<1>, &setComponent<1>, nullptr, nullptr},
            {lengthName, &getLength, &Script::readOnlyAttribute, nullptr, lengthName},
            {lengthSquaredName, &getLengthSquared, &Script::readOnlyAttribute, nullptr, lengthSquaredName},
            {isReferenceName, &getIsReference, &Script::readOnlyAttribute, nullptr, isReferenceName},
            {isReadOnlyName, &getIsReadOnly, &Script::readOnlyAttribute, nullptr, isReadOnlyName},
            N >= 3 ? PyGetSetDef{names[2], &getComponent < N >= 3 ? 2 : 0 >, &setComponent < N >= 3 ? 2 : 0 >, nullptr,
                                 nullptr}
                   : PyGetSetDef{},
            N == 4 ? PyGetSetDef{names[3], &getComponent < N == 4 ? 3 : 0 >, &setComponent < N == 4 ? 3 : 0 >, nullptr,
                                 nullptr}
                   : PyGetSetDef{},
            N == 3 ? PyGetSetDef{yawName, &getYaw, &Script::readOnlyAttribute, nullptr, yawName} : PyGetSetDef{},
            N == 3 ? PyGetSetDef{pitchName, &getPitch, &Script::readOnlyAttribute, nullptr, pitchName} : PyGetSetDef{},
            PyGetSetDef{},
        };
        // Entries that do not apply to this size are empty; close the table
        // at the first of them.
        return compact(table);
    }

    template <size_t Count>
    static PyGetSetDef* compact(PyGetSetDef (&table)[Count])
    {
        size_t kept = 0;
        for (size_t i = 0; i < Count; ++i) {
            if (table[i].name != nullptr) {
                table[kept++] = table[i];
            }
        }
        for (size_t i = kept; i < Count; ++i) {
            table[i] = PyGetSetDef{};
        }
        return table;
    }

    static PyTypeObject makeType()
    {
        static PyNumberMethods numbers{};
        numbers.nb_add = &add;
        numbers.nb_subtract = &subtract;
        numbers.nb_multiply = &multiply;
        numbers.nb_divide = &divide;
        numbers.nb_negative = &negative;
        numbers.nb_positive = &positive;
        numbers.nb_nonzero = &nonZero;
        numbers.nb_inplace_add = &inPlaceAdd;
        numbers.nb_inplace_subtract = &inPlaceSubtract;
        numbers.nb_inplace_multiply = &inPlaceMultiply;
        numbers.nb_inplace_divide = &inPlaceDivide;

        static PySequenceMethods sequenceMethods{};
        sequenceMethods.sq_length = &length;
        sequenceMethods.sq_item = &item;
        sequenceMethods.sq_slice = &slice;
        sequenceMethods.sq_ass_item = &assignItem;

        PyTypeObject type = Script::makeType(Traits<V>::typeName, sizeof(PyVectorCopy<V>));
        type.tp_repr = &text;
        type.tp_str = &text;
        type.tp_as_number = &numbers;
        type.tp_as_sequence = &sequenceMethods;
        type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_CHECKTYPES;
        type.tp_richcompare = &richCompare;
        type.tp_methods = methods();
        type.tp_getset = attributes();
        // Directly below object: no engine type in between.
        type.tp_base = nullptr;
        type.tp_new = &pyNew;
        return type;
    }
};

} // namespace

template <class V>
bool PyVector<V>::safeSetVector(const V& value)
{
    if (!nanAllowed(value)) {
        return false;
    }
    if (isReadOnly_) {
        PyErr_SetString(PyExc_TypeError, "Vector is read-only");
        return false;
    }
    if (setVector(value)) {
        return true;
    }
    if (!PyErr_Occurred()) {
        PyErr_SetString(PyExc_ValueError, "Vector set to invalid value");
    }
    return false;
}

template <>
PyTypeObject PyVector<Vector2>::s_type_ = Methods<Vector2>::makeType();
template <>
PyTypeObject PyVector<Vector3>::s_type_ = Methods<Vector3>::makeType();
template <>
PyTypeObject PyVector<Vector4>::s_type_ = Methods<Vector4>::makeType();

template class PyVector<Vector2>;
template class PyVector<Vector3>;
template class PyVector<Vector4>;

namespace {

// Puts the three types into Math under the last part of their names.
class PyVectorInit final : public Script::InitTimeJob {
public:
    PyVectorInit() : Script::InitTimeJob(0) {}

    void init() override
    {
        PyObject* math = PyImport_AddModule("Math");
        if (math == nullptr) {
            PyErr_PrintEx(0);
            return;
        }
        for (PyTypeObject* type :
             {&PyVector<Vector2>::s_type_, &PyVector<Vector3>::s_type_, &PyVector<Vector4>::s_type_}) {
            const char* name = std::strrchr(type->tp_name, '.') + 1;
            Py_INCREF(type);
            if (PyType_Ready(type) < 0 || PyModule_AddObject(math, name, reinterpret_cast<PyObject*>(type)) != 0) {
                PyErr_PrintEx(0);
            }
        }
    }
};

const PyVectorInit pyVectorInit;

// sys.allow_nan([flag]): whether vectors accept NaN components.
PyObject* allowNaN(PyObject*, PyObject* args)
{
    int flag = 1;
    if (!PyArg_ParseTuple(args, "|i:sys.allow_nan", &flag)) {
        return nullptr;
    }
    Script::allowNaNFlag = flag;
    Py_RETURN_NONE;
}

const PyModuleMethodLink allowNaNLink("sys", "allow_nan", &allowNaN, METH_VARARGS);

} // namespace
