#pragma once

// The script vectors Math.Vector2, Math.Vector3 and Math.Vector4: small
// value objects of two, three or four single-precision floats. Every change
// of a vector's value goes through safeSetVector, which refuses writes to
// read-only vectors and, when the scripts ask for it (sys.allow_nan(0)),
// NaN components.

#include "cstdmf/vector2.h"
#include "cstdmf/vector3.h"
#include "cstdmf/vector4.h"
#include "pyscript/py_object_plus.h"

namespace Script {

// Whether NaN vector components are accepted; set by sys.allow_nan.
extern int allowNaNFlag;

} // namespace Script

template <class V>
class PyVector : public PyObjectPlus {
public:
    bool isReadOnly() const { return isReadOnly_; }

    virtual V getVector() const = 0;
    // Stores a new value; false when it was not stored.
    virtual bool setVector(const V& value) = 0;
    // Whether the value lives inside another object.
    virtual bool isReference() const { return false; }

    // Stores `value` unless it is refused; false with a script error set
    // when refused.
    bool safeSetVector(const V& value);

    // Whether `object` is a Math.Vector of this size (or a kind of it).
    static bool isKind(PyObject* object) { return PyObject_TypeCheck(object, &s_type_); }

    static PyTypeObject s_type_;

protected:
    explicit PyVector(bool isReadOnly) : PyObjectPlus(&s_type_), isReadOnly_(isReadOnly) {}

private:
    const bool isReadOnly_;
};

// A script vector that owns its value; every script vector is one.
template <class V>
class PyVectorCopy final : public PyVector<V> {
public:
    explicit PyVectorCopy(const V& value = V{}, bool isReadOnly = false) : PyVector<V>(isReadOnly), value_(value) {}

    // A read-only snapshot, for getters of read-only engine attributes.
    static PyVectorCopy* create(const V& value) { return new PyVectorCopy(value, true); }

    V getVector() const override { return value_; }
    bool setVector(const V& value) override
    {
        value_ = value;
        return true;
    }

private:
    V value_;
};

template <>
PyTypeObject PyVector<Vector2>::s_type_;
template <>
PyTypeObject PyVector<Vector3>::s_type_;
template <>
PyTypeObject PyVector<Vector4>::s_type_;

extern template class PyVector<Vector2>;
extern template class PyVector<Vector3>;
extern template class PyVector<Vector4>;
