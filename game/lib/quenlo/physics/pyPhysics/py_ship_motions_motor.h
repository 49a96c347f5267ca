#pragma once

// Quenlo.ShipMotionsMotor: the script face of a ship motions motor, which
// rocks a ship's visual model on the waves and by scripted periodic motions.

#include <Python.h>

#include "pyscript/math_module.h"
#include "pyscript/py_object_plus.h"
#include "pyscript/py_wrapper.h"
#include "quenlo/physics/ship_motions_motor.h"

namespace Physics::pyPhysics {

// A script model or None.
struct ModelArgument {
    ScriptObject object;
};
int setData(PyObject* object, ModelArgument& value, const char* name);

class PyShipMotionsMotor final : public PyObjectPlus {
public:
    PyShipMotionsMotor();

    void init(ModelArgument model, float mass, bool heavy);
    void reset();
    PyObject* addMotion(int32_t type, int32_t axis, float amplitude, float period, float phase);
    void setScale(float timeScale, float amplitudeScale, float weight);
    Matrix update(bool calmWaves, bool submerged, bool unused, float dt, float deformValue, MatrixArgument matrix);
    float shipFrontWaveDist();
    float shipBackWaveDist();

    const ShipMotionsMotor& motor() const { return motor_; }

    static PyTypeObject s_type_;

private:
    ShipMotionsMotor motor_;
    // Keeps the model whose bounds the motor reads alive.
    ScriptObject model_;
};

} // namespace Physics::pyPhysics

namespace Script {
template <>
struct TypeName<Physics::pyPhysics::ModelArgument> {
    static constexpr const char* value = "PyModelPtr";
};
} // namespace Script
