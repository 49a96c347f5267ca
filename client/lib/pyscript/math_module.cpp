// Members of the Math module without a type of their own: the rotation
// interpolations slerp and squad, and the unit-conversion constants that go
// into the Orvane module.

#include "pyscript/math_module.h"

#include "cstdmf/quaternion.h"
#include "pyscript/py_matrix.h"
#include "pyscript/py_wrapper.h"

int setData(PyObject* object, MatrixArgument& value, const char* name)
{
    if (!MatrixProvider::Check(object)) {
        PyErr_Format(PyExc_TypeError, "%s must be a MatrixProvider", name);
        return -1;
    }
    Matrix m;
    static_cast<MatrixProvider*>(static_cast<PyObjectPlus*>(object))->matrix(m);
    value.value = m;
    return 0;
}

namespace {

Matrix slerp(MatrixArgument from, MatrixArgument to, float t)
{
    const Quaternion q0 = Quaternion::fromMatrix(from.value).normalised();
    const Quaternion q1 = Quaternion::fromMatrix(to.value).normalised();
    return Quaternion::slerp(q0, q1, t).toMatrix();
}

Matrix squad(MatrixArgument m0, MatrixArgument m1, MatrixArgument m2, MatrixArgument m3, float t)
{
    const Quaternion q1 = Quaternion::fromMatrix(m1.value);
    Quaternion a, b, c;
    Quaternion::squadSetup(Quaternion::fromMatrix(m0.value), q1, Quaternion::fromMatrix(m2.value),
                           Quaternion::fromMatrix(m3.value), a, b, c);
    return Quaternion::squad(q1, a, b, c, t).toMatrix();
}

const Script::ModuleFunction<&slerp, "slerp"> slerpLink("Math");
const Script::ModuleFunction<&squad, "squad"> squadLink("Math");

// Scale factors between world units and the units of the ballistics and of
// the ship physics; the inverses are kept in single precision, as the
// engine computes with them.
PyObject* worldToBallistic()
{
    return PyFloat_FromDouble(30.0);
}

PyObject* ballisticToWorld()
{
    return PyFloat_FromDouble(double(1.f / 30.f));
}

PyObject* worldToShip()
{
    return PyFloat_FromDouble(15.0);
}

PyObject* shipToWorld()
{
    return PyFloat_FromDouble(double(1.f / 15.f));
}

const PyModuleResultLink worldToBallisticLink("Orvane", "OV_TO_BALLISTIC", &worldToBallistic);
const PyModuleResultLink ballisticToWorldLink("Orvane", "BALLISTIC_TO_OV", &ballisticToWorld);
const PyModuleResultLink worldToShipLink("Orvane", "OV_TO_SHIP", &worldToShip);
const PyModuleResultLink shipToWorldLink("Orvane", "SHIP_TO_OV", &shipToWorld);

} // namespace
