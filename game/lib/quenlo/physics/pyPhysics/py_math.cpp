// Ship performance formulas for the scripts: published speeds, powers and
// turning figures turned into the coefficients the ship physics uses, in
// 32-bit floats.

#include <Python.h>

#include <cmath>

#include "pyscript/py_wrapper.h"
#include "quenlo/physics/ship_physics.h"

namespace Physics::pyPhysics {

namespace {

constexpr float kKnot = 0.5144445f;
constexpr float kDegree = 0.017453294f;

// The drag search coasts until the distance is covered: a distance that is
// not positive, or any term that is not finite, would keep it searching for
// ever.
PyObject* dragCoef(const char* name, float speed, float endSpeed, float massTerm, float distance)
{
    if (!std::isfinite(speed) || !std::isfinite(massTerm) || !std::isfinite(distance) || !(distance > 0.f)) {
        PyErr_Format(PyExc_ValueError, "%s: the terms must be finite and the distance positive", name);
        return nullptr;
    }
    return Script::getData(findDragCoef(speed, endSpeed, massTerm, distance));
}

PyObject* computeDragCoef(float speed, float mass, float distance)
{
    return dragCoef("computeDragCoef", speed * kKnot, 0.1f, mass * 1000.f, distance * 1000.f);
}

float computeEnginePower(float speed, float drag)
{
    const float v = speed * kKnot;
    return drag * v * v;
}

float computeMaxSpeed(float power, float drag)
{
    return std::sqrt(power / drag) * kKnot;
}

PyObject* computeDragCoefA(float angularSpeed, float inertia, float angle)
{
    return dragCoef("computeDragCoefA", angularSpeed * kDegree, 0.000174f, inertia * 1000.f, angle * kDegree);
}

float computeEnginePowerA(float angularSpeed, float drag)
{
    return (angularSpeed * kDegree) * drag * (angularSpeed * kDegree);
}

const Script::ModuleFunction<&computeDragCoef, "computeDragCoef", "Other"> computeDragCoefLink("Quenlo");
const Script::ModuleFunction<&computeEnginePower, "computeEnginePower", "Other"> computeEnginePowerLink("Quenlo");
const Script::ModuleFunction<&computeMaxSpeed, "computeMaxSpeed", "Other"> computeMaxSpeedLink("Quenlo");
const Script::ModuleFunction<&computeDragCoefA, "computeDragCoefA", "Other"> computeDragCoefALink("Quenlo");
const Script::ModuleFunction<&computeEnginePowerA, "computeEnginePowerA", "Other"> computeEnginePowerALink("Quenlo");

} // namespace

} // namespace Physics::pyPhysics
