#include "quenlo/physics/pyPhysics/py_ship_motions_motor.h"

#include "pyscript/py_matrix.h"
#include "quenlo/physics/pyPhysics/world_sources.h"

namespace Physics::pyPhysics {

int setData(PyObject* object, ModelArgument& value, const char* name)
{
    const WorldSources* sources = worldSources();
    if (object != Py_None && (sources == nullptr || !sources->isModel(object))) {
        PyErr_Format(PyExc_TypeError, "%s must be set to a PyModel or None", name);
        return -1;
    }
    value.object = ScriptObject::borrow(object);
    return 0;
}

namespace {

// Arguments given to the type are ignored.
PyObject* newMotor(PyTypeObject*, PyObject*, PyObject*)
{
    return new PyShipMotionsMotor;
}

MotorSurroundings* surroundings()
{
    const WorldSources* sources = worldSources();
    return sources != nullptr ? sources->motorSurroundings() : nullptr;
}

using Script::asCFunction;
using Script::pyMethod;
constexpr int kFlags = METH_VARARGS | METH_KEYWORDS;

#define MOTOR_METHOD(name)                                                                \
    {                                                                                     \
#name, asCFunction(&pyMethod <&PyShipMotionsMotor::name, #name>), kFlags, nullptr \
    }

PyMethodDef methods[] = {
    MOTOR_METHOD(init),
    MOTOR_METHOD(reset),
    MOTOR_METHOD(addMotion),
    MOTOR_METHOD(setScale),
    MOTOR_METHOD(update),
    MOTOR_METHOD(shipFrontWaveDist),
    MOTOR_METHOD(shipBackWaveDist),
    {},
};

#undef MOTOR_METHOD

} // namespace

PyTypeObject PyShipMotionsMotor::s_type_ = [] {
    PyTypeObject type = Script::makeType("ShipMotionsMotor", sizeof(PyShipMotionsMotor));
    type.tp_methods = methods;
    type.tp_new = &newMotor;
    return type;
}();

PyShipMotionsMotor::PyShipMotionsMotor() : PyObjectPlus(&s_type_), motor_(surroundings()) {}

void PyShipMotionsMotor::init(ModelArgument model, float mass, bool heavy)
{
    const WorldSources* sources = worldSources();
    const MotorModel* bounds =
        model.object.get() != Py_None && sources != nullptr ? sources->motorModel(model.object.get()) : nullptr;
    motor_.init(bounds, mass, heavy);
    model_ = model.object.get() != Py_None ? model.object : ScriptObject();
}

void PyShipMotionsMotor::reset()
{
    motor_.reset();
}

PyObject* PyShipMotionsMotor::addMotion(int32_t type, int32_t axis, float amplitude, float period, float phase)
{
    if (const char* error = motor_.addMotion(type, axis, amplitude, period, phase)) {
        PyErr_SetString(PyExc_ValueError, error);
        return nullptr;
    }
    Py_RETURN_NONE;
}

void PyShipMotionsMotor::setScale(float timeScale, float amplitudeScale, float weight)
{
    motor_.setScale(timeScale, amplitudeScale, weight);
}

Matrix PyShipMotionsMotor::update(bool calmWaves, bool submerged, bool, float dt, float deformValue,
                                  MatrixArgument matrix)
{
    return motor_.update(calmWaves, submerged, dt, deformValue, matrix.value);
}

float PyShipMotionsMotor::shipFrontWaveDist()
{
    return motor_.shipFrontWaveDist();
}

float PyShipMotionsMotor::shipBackWaveDist()
{
    return motor_.shipBackWaveDist();
}

namespace {
const PyFactoryMethodLink motorLink("Quenlo", "ShipMotionsMotor", &PyShipMotionsMotor::s_type_);
} // namespace

} // namespace Physics::pyPhysics
