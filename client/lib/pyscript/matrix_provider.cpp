#include "pyscript/matrix_provider.h"

#include <algorithm>
#include <cmath>

#include "cstdmf/vector_math.h"
#include "pyscript/provider_depth.h"

std::vector<MatrixProvider*> MatrixProvider::s_tickList;

PyTypeObject MatrixProvider::s_type_ = Script::makeType("MatrixProvider", sizeof(MatrixProvider));

MatrixProvider::MatrixProvider(PyTypeObject* type, bool tickable) : PyObjectPlus(type), tickable_(tickable)
{
    if (tickable_) {
        s_tickList.push_back(this);
    }
}

MatrixProvider::~MatrixProvider()
{
    if (tickable_) {
        const auto found = std::find(s_tickList.begin(), s_tickList.end(), this);
        if (found != s_tickList.end()) {
            s_tickList.erase(found);
        }
    }
}

void MatrixProvider::tick(float) {}

float MatrixProvider::getYawPitch(float& yaw, float& pitch) const
{
    Matrix m;
    matrix(m);
    const Vector3 d = normalise(m.axis(2));
    yaw = std::atan2(d.x, d.z);
    pitch = -std::asin(std::clamp(d.y, -1.f, 1.f));
    return pitch;
}

void MatrixProvider::evaluate(const MatrixProvider& input, Matrix& out)
{
    const Script::ProviderDepth depth;
    if (depth.allowed()) {
        input.matrix(out);
    }
}

bool MatrixProvider::Check(PyObject* object)
{
    return object != nullptr && PyObject_TypeCheck(object, &s_type_);
}

int setData(PyObject* object, MatrixProviderPtr& value, const char* name)
{
    if (object == Py_None) {
        value = nullptr;
        return 0;
    }
    if (!MatrixProvider::Check(object)) {
        PyErr_Format(PyExc_TypeError, "%s must be set to a MatrixProvider or None", name);
        return -1;
    }
    value = static_cast<MatrixProvider*>(static_cast<PyObjectPlus*>(object));
    return 0;
}

PyObject* getData(const MatrixProviderPtr& value)
{
    PyObject* object = value ? static_cast<PyObject*>(value.get()) : Py_None;
    Py_INCREF(object);
    return object;
}

int setData(PyObject* object, RequiredMatrixProvider& value, const char* name)
{
    if (object == Py_None) {
        PyErr_Format(PyExc_TypeError, "%s cannot be None", name);
        return -1;
    }
    return setData(object, value.provider, name);
}
