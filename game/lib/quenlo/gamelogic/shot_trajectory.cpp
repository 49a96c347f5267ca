#include "quenlo/gamelogic/shot_trajectory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "cstdmf/vector_math.h"
#include "pyscript/py_attribute.h"
#include "pyscript/py_wrapper.h"

using Ballistics::SampleArray;
using Ballistics::TrajectorySample;

namespace {

Vector3 positionOf(const TrajectorySample& s)
{
    return {s.x, s.y, s.z};
}

Vector3 lerp(const Vector3& a, const Vector3& b, float c)
{
    return a + (b - a) * c;
}

float horizontalDistance(const Vector3& a, const Vector3& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

} // namespace

PyShotTrajectory::PyShotTrajectory(const SampleArray& samples, float shooterHeight, float hitDistance)
    : PyObjectPlus(&s_type_), samples_(samples.samples, samples.samples + samples.count)
{
    const TrajectorySample& first = samples_.front();
    truePosition_ = positionOf(first);
    position_ = {first.x, Ballistics::flattenHeight(first.y, shooterHeight), first.z};
    flatteningMinHeight_ = shooterHeight;
    shooterHeight_ = shooterHeight;
    hitDistance_ = hitDistance;
    speed_ = first.speed;
    timeLeft_ = samples_.back().time;
    truePitch_ = first.pitch;
    trueDirection_ = normalise(positionOf(samples_[1]) - truePosition_);
    direction_ = flattenedSegmentDirection(0);
}

Vector3 PyShotTrajectory::segmentDirection(uint64_t k) const
{
    const uint64_t j = std::min<uint64_t>(k, samples_.size() - 2);
    return normalise(positionOf(samples_[j + 1]) - positionOf(samples_[j]));
}

Vector3 PyShotTrajectory::flattenedSegmentDirection(uint64_t k) const
{
    const uint64_t j = std::min<uint64_t>(k, samples_.size() - 2);
    const TrajectorySample& a = samples_[j];
    const TrajectorySample& b = samples_[j + 1];
    const float m = flatteningMinHeight_;
    return normalise(
        Vector3{b.x - a.x, Ballistics::flattenHeight(b.y, m) - Ballistics::flattenHeight(a.y, m), b.z - a.z});
}

float PyShotTrajectory::update(float dt)
{
    const uint64_t lastSegment = samples_.size() - 2;
    elapsed_ += dt;
    while (segment_ < lastSegment && elapsed_ > samples_[segment_ + 1].time) {
        ++segment_;
    }
    const TrajectorySample& a = samples_[segment_];
    const TrajectorySample& b = samples_[segment_ + 1];
    float c = 0.f;
    if (std::abs(b.time - a.time) < std::numeric_limits<float>::epsilon()) {
        c = 0.f;
    } else if (elapsed_ >= b.time) {
        c = 1.f;
    } else {
        c = (elapsed_ - a.time) / (b.time - a.time);
    }

    truePosition_ = lerp(positionOf(a), positionOf(b), c);
    trueDirection_ = lerp(segmentDirection(segment_), segmentDirection(segment_ + 1), c);
    truePitch_ = (1.f - c) * a.pitch + c * b.pitch;

    float reached = 0.f;
    if (hitDistance_ != 0.f) {
        reached = horizontalDistance(positionOf(samples_.front()), truePosition_) * (1.f / hitDistance_);
    }
    flatteningMinHeight_ = hitDistance_ == 0.f ? 0.f : (1.f - std::min(reached, 1.f)) * shooterHeight_;
    position_ = {truePosition_.x, Ballistics::flattenHeight(truePosition_.y, flatteningMinHeight_), truePosition_.z};
    direction_ = lerp(flattenedSegmentDirection(segment_), flattenedSegmentDirection(segment_ + 1), c);
    speed_ = (1.f - c) * a.speed + c * b.speed;
    timeLeft_ = std::max(samples_.back().time - elapsed_, 0.f);
    return timeLeft_;
}

bool PyShotTrajectory::isFinished() const
{
    return elapsed_ >= samples_.back().time;
}

float PyShotTrajectory::remainingHitDistance() const
{
    return std::max(hitDistance_ - horizontalDistance(positionOf(samples_.front()), truePosition_), 0.f);
}

namespace Ballistics {

float getFloatAttribute(PyObject* object, const char* name)
{
    PyObject* value = PyObject_GetAttrString(object, name);
    if (value == nullptr) {
        return 0.f;
    }
    if (!PyFloat_Check(value)) {
        Py_DECREF(value);
        PyErr_Format(PyExc_RuntimeError, "%s %s", name, "wrong type");
        return 0.f;
    }
    const float result = float(PyFloat_AS_DOUBLE(value));
    Py_DECREF(value);
    return result;
}

} // namespace Ballistics

namespace {

constexpr const char* kModule = "Quenlo";

void raiseRequired(const char* key)
{
    PyErr_Format(PyExc_TypeError, "%s: parameter %s is required", kModule, key);
}

// The keyword value, borrowed; null when absent (the dictionary may be null).
PyObject* lookUp(PyObject* params, const char* key)
{
    return params == nullptr ? nullptr : PyDict_GetItemString(params, key);
}

// A required parameter: missing raises the "required" error; None and a
// missing key both give an empty holder.
ScriptObject getRequiredParam(PyObject* params, const char* key)
{
    PyObject* value = lookUp(params, key);
    if (value == nullptr) {
        raiseRequired(key);
        return {};
    }
    return value == Py_None ? ScriptObject{} : ScriptObject::borrow(value);
}

Vector3 requiredVector(PyObject* params, const char* key)
{
    Vector3 value;
    PyObject* object = lookUp(params, key);
    if (object == nullptr) {
        raiseRequired(key);
    } else {
        Script::setData(object, value, key);
    }
    return value;
}

// A float, int or long; anything else raises "<name> must be set to a
// float" with an empty name.
bool numberValue(PyObject* object, float& value)
{
    if (PyFloat_Check(object)) {
        value = float(PyFloat_AS_DOUBLE(object));
    } else if (PyInt_Check(object)) {
        value = float(PyInt_AS_LONG(object));
    } else if (PyLong_Check(object)) {
        value = float(PyLong_AsDouble(object));
    } else {
        PyErr_SetString(PyExc_TypeError, " must be set to a float");
        return false;
    }
    return true;
}

void raiseBuildFailure(const Vector3& p, const Vector3& d, const Ballistics::Shell& shell, const Vector3* target)
{
    char text[1024];
    if (target != nullptr) {
        std::snprintf(text, sizeof(text),
                      "Failed to build trajectory. Position(%f, %f, %f), direction(%f, %f, %f), mass(%f), "
                      "diameter(%f), airDrag(%f), speed(%f), targetPos(%f, %f, %f)",
                      p.x, p.y, p.z, d.x, d.y, d.z, shell.mass, shell.diameter, shell.airDragCoeff, shell.speed,
                      target->x, target->y, target->z);
    } else {
        std::snprintf(text, sizeof(text),
                      "Failed to build trajectory. Position(%f, %f, %f), direction(%f, %f, %f), mass(%f), "
                      "diameter(%f), airDrag(%f), speed(%f)",
                      p.x, p.y, p.z, d.x, d.y, d.z, shell.mass, shell.diameter, shell.airDragCoeff, shell.speed);
    }
    PyErr_SetString(PyExc_Exception, text);
}

// The samples of the shot the keyword parameters describe, stretched to
// "timeLeft" when it is given. False with a script error raised.
bool buildTrajectoryFromParams(PyObject* params, SampleArray& samples)
{
    const Vector3 position = requiredVector(params, "position");
    const Vector3 direction = requiredVector(params, "direction");
    PyObject* paramsValue = lookUp(params, "params");
    const ScriptObject bullet = getRequiredParam(params, "params");
    const ScriptObject speedOverride = getRequiredParam(params, "speed");
    const ScriptObject targetObject = getRequiredParam(params, "targetPos");
    PyObject* timeLeft = lookUp(params, "timeLeft");
    if (timeLeft == Py_None) {
        timeLeft = nullptr;
    }

    if (position.y <= 0.000001f) {
        PyErr_Format(PyExc_AttributeError, "position.y is too low: %s", std::to_string(double(position.y)).c_str());
        return false;
    }
    if (!bullet) {
        // None gives no bullet parameters either: the shot cannot be built.
        if (paramsValue != nullptr) {
            raiseRequired("params");
        }
        return false;
    }
    Ballistics::Shell shell;
    shell.mass = Ballistics::getFloatAttribute(bullet.get(), "bulletMass");
    shell.diameter = Ballistics::getFloatAttribute(bullet.get(), "bulletDiametr");
    shell.airDragCoeff = Ballistics::getFloatAttribute(bullet.get(), "bulletAirDrag");
    shell.speed = Ballistics::getFloatAttribute(bullet.get(), "bulletSpeed");
    if (PyErr_Occurred()) {
        return false;
    }
    if (speedOverride && !numberValue(speedOverride.get(), shell.speed)) {
        return false;
    }
    std::optional<Vector3> target;
    if (targetObject) {
        Vector3 point;
        if (Script::setData(targetObject.get(), point, "") == 0) {
            target = point;
        }
    }

    std::string overflow;
    const Vector3* targetPoint = target ? &*target : nullptr;
    if (!Ballistics::buildShotSamples(position, direction, shell.mass, shell.diameter, shell.airDragCoeff, shell.speed,
                                      targetPoint, samples, &overflow)) {
        if (!overflow.empty()) {
            PyErr_SetString(PyExc_RuntimeError, overflow.c_str());
        } else if (!PyErr_Occurred()) {
            raiseBuildFailure(position, direction, shell, targetPoint);
        }
        return false;
    }
    if (timeLeft != nullptr) {
        float wanted = 0.f;
        if (Script::setData(timeLeft, wanted, "") != 0) {
            PyErr_Format(PyExc_RuntimeError, "%s %s", "timeLeft", "Script::setData fail");
            return false;
        }
        const float factor = wanted / samples.samples[samples.count - 1].time;
        for (uint64_t i = 0; i < samples.count; ++i) {
            samples.samples[i].time *= factor;
        }
    }
    return true;
}

float requiredFloat(PyObject* params, const char* key)
{
    float value = 0.f;
    PyObject* object = lookUp(params, key);
    if (object == nullptr) {
        raiseRequired(key);
    } else {
        Script::setData(object, value, key);
    }
    return value;
}

PyObject* newShotTrajectory(PyTypeObject*, PyObject*, PyObject* kwargs)
{
    // The samples of the shot are large: they live on the heap while built.
    auto samples = std::make_unique<SampleArray>();
    if (!buildTrajectoryFromParams(kwargs, *samples)) {
        return nullptr;
    }
    const float shooterHeight = requiredFloat(kwargs, "shooterHeight");
    const float hitDistance = requiredFloat(kwargs, "hitDistance");
    if (PyErr_Occurred()) {
        return nullptr;
    }
    return new PyShotTrajectory(*samples, shooterHeight, hitDistance);
}

PyObject* estimateTrajectoryTime(PyObject*, PyObject*, PyObject* kwargs)
{
    auto samples = std::make_unique<SampleArray>();
    if (!buildTrajectoryFromParams(kwargs, *samples)) {
        return nullptr;
    }
    if (PyErr_Occurred()) {
        return nullptr;
    }
    return PyFloat_FromDouble(samples->samples[samples->count - 1].time);
}

void pyUpdate(PyShotTrajectory& self, float dt)
{
    self.update(dt);
}

PyMethodDef methods[] = {
    {"update", Script::asCFunction(&Script::pyMethod<&pyUpdate, "update", "ShotTrajectory">),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {},
};

const PyFactoryMethodLink shotTrajectoryLink("Quenlo", "ShotTrajectory", &PyShotTrajectory::s_type_);
const PyModuleMethodLink estimateTrajectoryTimeLink("Quenlo", "estimateTrajectoryTime", &estimateTrajectoryTime);

} // namespace

struct ShotTrajectoryAttributes {
    static PyShotTrajectory& self(PyObject* object)
    {
        return *static_cast<PyShotTrajectory*>(static_cast<PyObjectPlus*>(object));
    }
    template <auto Member>
    static PyObject* get(PyObject* object, void*)
    {
        return Script::getData(self(object).*Member);
    }
    static PyObject* isFinished(PyObject* object, void*) { return Script::getData(self(object).isFinished()); }
    static PyObject* remainingHitDistance(PyObject* object, void*)
    {
        return Script::getData(self(object).remainingHitDistance());
    }

    static inline PyGetSetDef table[] = {
        Script::readOnlyAttribute("isFinished", &isFinished),
        Script::readOnlyAttribute("truePosition", &get<&PyShotTrajectory::truePosition_>),
        Script::readOnlyAttribute("trueDirection", &get<&PyShotTrajectory::trueDirection_>),
        Script::readOnlyAttribute("truePitch", &get<&PyShotTrajectory::truePitch_>),
        Script::readOnlyAttribute("position", &get<&PyShotTrajectory::position_>),
        Script::readOnlyAttribute("direction", &get<&PyShotTrajectory::direction_>),
        Script::readOnlyAttribute("flatteningMinHeight", &get<&PyShotTrajectory::flatteningMinHeight_>),
        Script::readOnlyAttribute("remainingHitDistance", &remainingHitDistance),
        Script::readOnlyAttribute("timeLeft", &get<&PyShotTrajectory::timeLeft_>),
        Script::readOnlyAttribute("speed", &get<&PyShotTrajectory::speed_>),
        {},
    };
};

PyTypeObject PyShotTrajectory::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyShotTrajectory", sizeof(PyShotTrajectory));
    type.tp_methods = methods;
    type.tp_getset = ShotTrajectoryAttributes::table;
    type.tp_new = &newShotTrajectory;
    return type;
}();
