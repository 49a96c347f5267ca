#pragma once

// Math.Matrix: the script's 4x4 matrix, which is at the same time a matrix
// provider yielding its own current value. Scripts fill it with rotations,
// translations, scales, view and projection transforms, combine it with
// other providers and read elements and derived values.
//
// Pickled state (__getstate__ / __setstate__): a str of exactly 64 bytes,
// the sixteen elements as little-endian IEEE single-precision floats, row
// by row (element [r][c] at byte 16r + 4c). Any 64 bytes are accepted.

#include "cstdmf/matrix.h"
#include "cstdmf/vector3.h"
#include "cstdmf/vector4.h"
#include "pyscript/matrix_provider.h"

class PyMatrix final : public MatrixProvider, public Matrix {
public:
    // The identity.
    PyMatrix();
    explicit PyMatrix(const Matrix& value);

    void matrix(Matrix& out) const override;

    // Inverts in place; false with ValueError "Matrix could not be inverted"
    // raised (and the value unchanged) when there is no inverse.
    bool invert();

    // The bindings of the script methods; those returning a PyObject* raise
    // and return null on a bad angle.
    void set(RequiredMatrixProvider source);
    bool equal(RequiredMatrixProvider other) const;
    void setZero();
    void setIdentity();
    void setScale(const Vector3& scale);
    void setTranslate(const Vector3& translation);
    PyObject* pySetRotateX(float angle);
    PyObject* pySetRotateY(float angle);
    PyObject* pySetRotateZ(float angle);
    PyObject* setRotateYPR(const Vector3& yawPitchRoll);
    PyObject* setPosRotateRPY(const Vector3& position, const Vector3& rollPitchYaw);
    void preMultiply(RequiredMatrixProvider other);
    void postMultiply(RequiredMatrixProvider other);
    PyObject* pyInvert();
    void pyLookAt(const Vector3& position, const Vector3& direction, const Vector3& up);
    void setElement(uint32_t row, uint32_t column, float value);
    float get(uint32_t row, uint32_t column) const;
    Vector3 applyPoint(const Vector3& point) const;
    Vector4 applyV4Point(const Vector4& vector) const;
    Vector3 applyVector(const Vector3& vector) const;
    Vector3 applyToAxis(uint32_t axis) const;
    Vector3 applyToOrigin() const;
    void pyOrthogonalProjection(float width, float height, float nearPlane, float farPlane);
    void pyPerspectiveProjection(float fov, float aspect, float nearPlane, float farPlane);

    static PyObject* _pyNew(PyTypeObject* type, PyObject* args, PyObject* kwargs);

    static PyTypeObject s_type_;
};

// A new Math.Matrix holding a copy of the value.
PyObject* getData(const Matrix& value);
