#include "pyscript/py_matrix.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "cstdmf/matrix_math.h"
#include "cstdmf/vector_math.h"
#include "pyscript/py_attribute.h"

namespace {

PyMatrix& self(PyObject* object)
{
    return *static_cast<PyMatrix*>(static_cast<PyObjectPlus*>(object));
}

Matrix providerMatrix(const RequiredMatrixProvider& source)
{
    Matrix value;
    source.provider->matrix(value);
    return value;
}

bool validAngle(float angle)
{
    return angle >= -100.f && angle <= 100.f; // false for NaN
}

// Tests the three components of an angle argument; TypeError for the first
// that fails.
bool validAngles(const Vector3& angles, int argument)
{
    for (int i = 0; i < 3; ++i) {
        if (!validAngle(angles[i])) {
            PyErr_Format(PyExc_TypeError, "() argument %d element %d must be a valid angle", argument, i);
            return false;
        }
    }
    return true;
}

PyObject* invalidAngle()
{
    PyErr_SetString(PyExc_TypeError, "() argument 1 must be a valid angle");
    return nullptr;
}

PyObject* none()
{
    Py_RETURN_NONE;
}

static_assert(std::endian::native == std::endian::little, "the pickled state is little-endian");

PyObject* getState(PyObject* object, PyObject*)
{
    const Matrix& value = self(object);
    return PyString_FromStringAndSize(reinterpret_cast<const char*>(value.m), sizeof(value.m));
}

PyObject* setState(PyObject* object, PyObject* args)
{
    if (PyTuple_GET_SIZE(args) != 1) {
        PyErr_SetString(PyExc_TypeError, "Matrix.__setstate__ was given wrong args");
        return nullptr;
    }
    PyObject* state = PyTuple_GET_ITEM(args, 0);
    if (!PyString_Check(state) || PyString_GET_SIZE(state) != Py_ssize_t(sizeof(Matrix::m))) {
        PyErr_SetString(PyExc_ValueError, "Matrix.__setstate__ was given bad state");
        return nullptr;
    }
    Matrix& value = self(object);
    std::memcpy(value.m, PyString_AS_STRING(state), sizeof(value.m));
    Py_RETURN_NONE;
}

template <auto Method, Script::FixedString Name>
PyMethodDef method()
{
    return {Name.text, Script::asCFunction(&Script::pyMethod<Method, Name>), METH_VARARGS | METH_KEYWORDS, nullptr};
}

PyMethodDef methods[] = {
    method<&PyMatrix::set, "set">(),
    method<&PyMatrix::equal, "equal">(),
    method<&PyMatrix::setZero, "setZero">(),
    method<&PyMatrix::setIdentity, "setIdentity">(),
    method<&PyMatrix::setScale, "setScale">(),
    method<&PyMatrix::setTranslate, "setTranslate">(),
    method<&PyMatrix::pySetRotateX, "setRotateX">(),
    method<&PyMatrix::pySetRotateY, "setRotateY">(),
    method<&PyMatrix::pySetRotateZ, "setRotateZ">(),
    method<&PyMatrix::setRotateYPR, "setRotateYPR">(),
    method<&PyMatrix::setPosRotateRPY, "setPosRotateRPY">(),
    method<&PyMatrix::preMultiply, "preMultiply">(),
    method<&PyMatrix::postMultiply, "postMultiply">(),
    method<&PyMatrix::pyInvert, "invert">(),
    method<&PyMatrix::pyLookAt, "lookAt">(),
    method<&PyMatrix::setElement, "setElement">(),
    method<&PyMatrix::get, "get">(),
    method<&PyMatrix::applyPoint, "applyPoint">(),
    method<&PyMatrix::applyV4Point, "applyV4Point">(),
    method<&PyMatrix::applyVector, "applyVector">(),
    method<&PyMatrix::applyToAxis, "applyToAxis">(),
    method<&PyMatrix::applyToOrigin, "applyToOrigin">(),
    method<&PyMatrix::pyOrthogonalProjection, "orthogonalProjection">(),
    method<&PyMatrix::pyPerspectiveProjection, "perspectiveProjection">(),
    {"__getstate__", &getState, METH_VARARGS, nullptr},
    {"__setstate__", &setState, METH_VARARGS, nullptr},
    {},
};

PyObject* getDeterminant(PyObject* object, void*)
{
    return PyFloat_FromDouble(self(object).determinant());
}

PyObject* getIsMirrored(PyObject* object, void*)
{
    const Matrix& m = self(object);
    return PyBool_FromLong(dot(cross(m.axis(0), m.axis(2)), m.axis(1)) > 0.f);
}

PyObject* getTranslation(PyObject* object, void*)
{
    return Script::getData(self(object).axis(3));
}

int setTranslation(PyObject* object, PyObject* value, void*)
{
    Vector3 translation;
    if (Script::setData(value, translation, "translation") != 0) {
        return -1;
    }
    self(object).setRow(3, {translation.x, translation.y, translation.z, 1.f});
    return 0;
}

PyObject* getScale(PyObject* object, void*)
{
    const Matrix& m = self(object);
    return Script::getData(Vector3(length(m.axis(0)), length(m.axis(1)), length(m.axis(2))));
}

PyObject* getYaw(PyObject* object, void*)
{
    return PyFloat_FromDouble(self(object).yaw());
}

PyObject* getPitch(PyObject* object, void*)
{
    return PyFloat_FromDouble(self(object).pitch());
}

PyObject* getRoll(PyObject* object, void*)
{
    return PyFloat_FromDouble(self(object).roll());
}

PyGetSetDef* attributes()
{
    static PyGetSetDef table[] = {
        Script::readOnlyAttribute("determinant", &getDeterminant),
        Script::readOnlyAttribute("isMirrored", &getIsMirrored),
        {const_cast<char*>("translation"), &getTranslation, &setTranslation, nullptr, nullptr},
        Script::readOnlyAttribute("scale", &getScale),
        Script::readOnlyAttribute("yaw", &getYaw),
        Script::readOnlyAttribute("pitch", &getPitch),
        Script::readOnlyAttribute("roll", &getRoll),
        {},
    };
    return table;
}

PyObject* call(PyObject* object, PyObject* args, PyObject* kwargs)
{
    return Script::pyMethod<&PyMatrix::get, "get">(object, args, kwargs);
}

const PyFactoryMethodLink matrixLink("Math", "Matrix", &PyMatrix::s_type_);

} // namespace

PyTypeObject PyMatrix::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyMatrix", sizeof(PyMatrix));
    type.tp_base = &MatrixProvider::s_type_;
    type.tp_methods = methods;
    type.tp_getset = attributes();
    type.tp_call = &call;
    type.tp_new = &PyMatrix::_pyNew;
    return type;
}();

PyMatrix::PyMatrix() : PyMatrix(Matrix::identity()) {}

PyMatrix::PyMatrix(const Matrix& value) : MatrixProvider(&s_type_, false), Matrix(value) {}

PyObject* PyMatrix::_pyNew(PyTypeObject*, PyObject* args, PyObject*)
{
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    if (count == 0) {
        return new PyMatrix;
    }
    PyObject* source = PyTuple_GET_ITEM(args, 0);
    if (count > 1 || !MatrixProvider::Check(source)) {
        PyErr_SetString(PyExc_TypeError, "Math.Matrix(): Expected an optional MatrixProvider");
        return nullptr;
    }
    Matrix value;
    static_cast<MatrixProvider*>(static_cast<PyObjectPlus*>(source))->matrix(value);
    return new PyMatrix(value);
}

void PyMatrix::matrix(Matrix& out) const
{
    out = *this;
}

bool PyMatrix::invert()
{
    const Matrix old = *this;
    if (!Matrix::invert(old)) {
        PyErr_SetString(PyExc_ValueError, "Matrix could not be inverted");
        return false;
    }
    return true;
}

void PyMatrix::set(RequiredMatrixProvider source)
{
    static_cast<Matrix&>(*this) = providerMatrix(source);
}

bool PyMatrix::equal(RequiredMatrixProvider other) const
{
    return static_cast<const Matrix&>(*this) == providerMatrix(other);
}

void PyMatrix::setZero()
{
    static_cast<Matrix&>(*this) = Matrix{};
}

void PyMatrix::setIdentity()
{
    static_cast<Matrix&>(*this) = Matrix::identity();
}

void PyMatrix::setScale(const Vector3& scale)
{
    static_cast<Matrix&>(*this) = {{{scale.x, 0, 0, 0}, {0, scale.y, 0, 0}, {0, 0, scale.z, 0}, {0, 0, 0, 1}}};
}

void PyMatrix::setTranslate(const Vector3& translation)
{
    setIdentity();
    setRow(3, {translation.x, translation.y, translation.z, 1.f});
}

PyObject* PyMatrix::pySetRotateX(float angle)
{
    if (!validAngle(angle)) {
        return invalidAngle();
    }
    setRotateX(angle);
    return none();
}

PyObject* PyMatrix::pySetRotateY(float angle)
{
    if (!validAngle(angle)) {
        return invalidAngle();
    }
    setRotateY(angle);
    return none();
}

PyObject* PyMatrix::pySetRotateZ(float angle)
{
    if (!validAngle(angle)) {
        return invalidAngle();
    }
    setRotateZ(angle);
    return none();
}

PyObject* PyMatrix::setRotateYPR(const Vector3& yawPitchRoll)
{
    if (!validAngles(yawPitchRoll, 1)) {
        return nullptr;
    }
    setRotate(yawPitchRoll.x, yawPitchRoll.y, yawPitchRoll.z);
    return none();
}

PyObject* PyMatrix::setPosRotateRPY(const Vector3& position, const Vector3& rollPitchYaw)
{
    if (!validAngles(rollPitchYaw, 2)) {
        return nullptr;
    }
    setRotate(rollPitchYaw.z, rollPitchYaw.y, rollPitchYaw.x);
    setRow(3, {position.x, position.y, position.z, 1.f});
    return none();
}

void PyMatrix::preMultiply(RequiredMatrixProvider other)
{
    static_cast<Matrix&>(*this) = providerMatrix(other) * *this;
}

void PyMatrix::postMultiply(RequiredMatrixProvider other)
{
    static_cast<Matrix&>(*this) = *this * providerMatrix(other);
}

PyObject* PyMatrix::pyInvert()
{
    return invert() ? none() : nullptr;
}

void PyMatrix::pyLookAt(const Vector3& position, const Vector3& direction, const Vector3& up)
{
    lookAt(position, direction, up);
}

void PyMatrix::setElement(uint32_t row, uint32_t column, float value)
{
    m[row & 3][column & 3] = value;
}

float PyMatrix::get(uint32_t row, uint32_t column) const
{
    return m[row & 3][column & 3];
}

Vector3 PyMatrix::applyPoint(const Vector3& point) const
{
    const Vector4 p = transformPoint(point, *this);
    return {p.x / p.w, p.y / p.w, p.z / p.w};
}

Vector4 PyMatrix::applyV4Point(const Vector4& vector) const
{
    return transform(vector, *this);
}

Vector3 PyMatrix::applyVector(const Vector3& vector) const
{
    return axis(0) * vector.x + axis(1) * vector.y + axis(2) * vector.z;
}

Vector3 PyMatrix::applyToAxis(uint32_t axis) const
{
    return Matrix::axis(int(axis & 3));
}

Vector3 PyMatrix::applyToOrigin() const
{
    return axis(3);
}

void PyMatrix::pyOrthogonalProjection(float width, float height, float nearPlane, float farPlane)
{
    orthogonalProjection(width, height, nearPlane, farPlane);
}

void PyMatrix::pyPerspectiveProjection(float fov, float aspect, float nearPlane, float farPlane)
{
    // The planes exchanged give reversed depth.
    perspectiveProjection(fov, aspect, farPlane, nearPlane);
}

PyObject* getData(const Matrix& value)
{
    return new PyMatrix(value);
}
