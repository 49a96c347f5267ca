#include "quenlo/physics/pyPhysics/py_body_state.h"

#include <cmath>
#include <cstring>

#include "cstdmf/vector_math.h"
#include "pyscript/script_data.h"
#include "quenlo/physics/physics_manager.h"
#include "quenlo/physics/pyPhysics/internal/none.h"

namespace Physics::pyPhysics {

namespace {

constexpr size_t kBodyDumpSize = 72;

float floatAt(const char* bytes, size_t offset)
{
    float value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

Vector3 vectorAt(const char* bytes, size_t offset)
{
    return {floatAt(bytes, offset), floatAt(bytes, offset + 4), floatAt(bytes, offset + 8)};
}

Vector3 divide(const Vector3& v, float s)
{
    return {v.x / s, v.y / s, v.z / s};
}

// The rotation vector of a unit quaternion: its axis times its angle.
Vector3 rotationVector(const Quaternion& q)
{
    const float w2 = q.w * q.w;
    if (w2 > 0.999999f) {
        return {};
    }
    const float angle = 2.f * std::acos(q.w);
    const float s = std::sqrt(1.f - w2);
    return Vector3{q.x / s, q.y / s, q.z / s} * angle;
}

} // namespace

bool BodyState::fromScriptString(PyObject* object, BodyState& state)
{
    if (object == nullptr || !PyString_Check(object)) {
        PyErr_SetString(PyExc_TypeError, "invalid argument, must be string");
        return false;
    }
    if (size_t(PyString_GET_SIZE(object)) != kBodyDumpSize) {
        PyErr_SetString(PyExc_ValueError, "invalid dump (size mismatch)");
        return false;
    }
    const char* bytes = PyString_AS_STRING(object);
    state.waterDamp = floatAt(bytes, 0);
    state.position = vectorAt(bytes, 4);
    state.rotation = {floatAt(bytes, 16), floatAt(bytes, 20), floatAt(bytes, 24), floatAt(bytes, 28)};
    state.linearVelocity = vectorAt(bytes, 32);
    state.angularVelocity = vectorAt(bytes, 44);
    state.centreOfMass = vectorAt(bytes, 56);
    return true;
}

namespace PyPhysicsManager {

PyObject* updateState(BodyID id, float time, MatrixArgument matrix)
{
    BodyPhysics* body = PhysicsManager::instance().getBodyPhysics(id.value);
    if (body == nullptr) {
        return none();
    }
    const Vector3 p0 = body->position;
    const Quaternion q0 = body->rotation;
    body->setWorldMatrix(matrix.value);
    // Velocities over no time, or over a time that is no number, would be
    // infinite or undefined: the body is placed and keeps its velocities.
    if (!(time > 0.f) || !std::isfinite(time)) {
        return none();
    }
    body->linearVelocity = divide(body->position - p0, time);
    body->angularVelocity = divide(rotationVector(body->rotation) - rotationVector(q0), time);
    return none();
}

PyObject* dumpState(BodyID id)
{
    const std::string dump = PhysicsManager::instance().dumpState(id.value);
    if (dump.empty()) {
        return none();
    }
    return PyString_FromStringAndSize(dump.data(), Py_ssize_t(dump.size()));
}

PyObject* restoreState(BodyID id, ScriptString dump)
{
    PyObject* bytes = dump.object.get();
    const PhysicsManager::RestoreResult result = PhysicsManager::instance().restoreState(
        id.value, std::string_view(PyString_AS_STRING(bytes), size_t(PyString_GET_SIZE(bytes))));
    if (result == PhysicsManager::RestoreResult::SizeMismatch) {
        PyErr_SetString(PyExc_ValueError, "invalid dump (size mismatch)");
    }
    return none();
}

PyObject* correctBodyFromServer(BodyID id, ScriptObject state)
{
    BodyPhysics* body = PhysicsManager::instance().getBodyPhysics(id.value);
    if (body == nullptr) {
        return none();
    }
    if (state.get() == Py_None) {
        body->correctionRotation = {0, 0, 0, 0};
        return none();
    }
    BodyState server;
    if (BodyState::fromScriptString(state.get(), server)) {
        body->correctionOffset = server.position - body->position;
        body->correctionRotation = server.rotation;
    }
    return none();
}

} // namespace PyPhysicsManager

} // namespace Physics::pyPhysics
