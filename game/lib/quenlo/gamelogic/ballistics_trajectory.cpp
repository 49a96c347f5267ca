// The trajectory functions of the Quenlo module: trajectories for drawing,
// the two ballistic settings, ranges, fitted trajectory packs and the
// under-water motion.

#include <Python.h>

#include <cstdio>
#include <limits>
#include <optional>

#include "pyscript/py_wrapper.h"
#include "quenlo/gamelogic/ballistics.h"

namespace Ballistics {

// A script object taken as it is; argument errors name it "PyObjectPtr".
struct PyObjectPtr {
    ScriptObject object;
};

int setData(PyObject* object, PyObjectPtr& value, const char*)
{
    value.object = ScriptObject::borrow(object);
    return 0;
}

} // namespace Ballistics

template <>
struct Script::TypeName<Ballistics::PyObjectPtr> {
    static constexpr const char* value = "PyObjectPtr";
};

namespace Ballistics {
namespace {

PyObject* raiseRuntimeError(const char* format, auto... values)
{
    char text[1024];
    std::snprintf(text, sizeof(text), format, values...);
    PyErr_SetString(PyExc_RuntimeError, text);
    return nullptr;
}

// A new tuple filled by `item(i)` (each a new reference); null when one
// cannot be made.
template <class Item>
PyObject* tupleOf(uint64_t count, Item item)
{
    PyObject* tuple = PyTuple_New(Py_ssize_t(count));
    if (tuple == nullptr) {
        return nullptr;
    }
    for (uint64_t i = 0; i < count; ++i) {
        PyObject* value = item(i);
        if (value == nullptr) {
            Py_DECREF(tuple);
            return nullptr;
        }
        PyTuple_SET_ITEM(tuple, Py_ssize_t(i), value);
    }
    return tuple;
}

PyObject* ballisticsTrajectory(float mass, float diameter, float airDragCoeff, float speed, Vector3 position,
                               Vector3 direction, bool draft, int32_t stride, ScriptObject target,
                               std::optional<float> minHeight)
{
    constexpr float epsilon = std::numeric_limits<float>::epsilon();
    if (position.y < epsilon) {
        return raiseRuntimeError("Shoot position (%f, %f, %f) Y value (%f) less than epsilon (%f)", position.x,
                                 position.y, position.z, position.y, epsilon);
    }
    SampleArray samples;
    if (!computeTrajectory(mass, diameter, airDragCoeff, speed, position, direction, draft, stride, 0.f, samples)) {
        return raiseRuntimeError("%s", "Failed to calculate ballistic trajectory");
    }
    // A target that is not a point is ignored without a word.
    if (target && target.get() != Py_None) {
        Vector3 point;
        if (Script::setData(target.get(), point, "") == 0) {
            bendToTarget(samples, position, point);
        } else {
            PyErr_Clear();
        }
    }

    const float floor = minHeight.value_or(0.f);
    const TrajectorySample* s = samples.samples;
    PyObject* positions = tupleOf(samples.count, [s, floor](uint64_t i) {
        return Script::getData(Vector3{s[i].x, flattenHeight(s[i].y, floor), s[i].z});
    });
    if (positions == nullptr || draft) {
        return positions;
    }
    PyObject* speeds = tupleOf(samples.count, [s](uint64_t i) { return Script::getData(s[i].speed); });
    PyObject* times = tupleOf(samples.count, [s](uint64_t i) { return Script::getData(s[i].time); });
    if (speeds == nullptr || times == nullptr) {
        Py_DECREF(positions);
        Py_XDECREF(speeds);
        Py_XDECREF(times);
        return nullptr;
    }
    PyObject* result = PyTuple_Pack(3, positions, speeds, times);
    Py_DECREF(positions);
    Py_DECREF(speeds);
    Py_DECREF(times);
    return result;
}

void setBallisticScale(float scale)
{
    ballisticScale = scale;
}

void setBallisticFlattening(float k)
{
    flatteningCoefficient = k;
}

float pyFlattenTrajHeight(float height, float minHeight)
{
    return flattenHeight(height, minHeight);
}

float pyUnflattenTrajHeight(float height)
{
    return unflattenHeight(height);
}

float getTrajectoryDist(float mass, float diameter, float airDragCoeff, float speed, float height, float pitch)
{
    return trajectoryDistance(mass, diameter, airDragCoeff, speed, height, pitch);
}

// Reads a sequence of points into `points` (room for `capacity`). The length
// is reported also when it exceeds the room, in which case nothing is read;
// true only when every item converted.
bool readPoints(PyObject* sequence, Vector3* points, Py_ssize_t capacity, Py_ssize_t& count)
{
    count = 0;
    if (sequence == nullptr || !PySequence_Check(sequence)) {
        return false;
    }
    count = PySequence_Size(sequence);
    if (count < 0 || count > capacity) {
        return false;
    }
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* item = PySequence_GetItem(sequence, i);
        const bool converted = item != nullptr && Script::setData(item, points[i], "") == 0;
        Py_XDECREF(item);
        if (!converted) {
            return false;
        }
    }
    return true;
}

bool readPointList(PyObject* sequence, Vector3* points, Py_ssize_t& count)
{
    return readPoints(sequence, points, 32, count);
}

bool readTemplate(PyObject* sequence, Vector3* points, Py_ssize_t& count)
{
    return readPoints(sequence, points, 1024, count);
}

// Process-wide buffers of the trajectory packs, overwritten by every call.
struct PackBuffers {
    Vector3 starts[32];
    Vector3 ends[32];
    Vector3 templatePoints[1024];
    Vector3 fitted[32][1024];
};
PackBuffers packBuffers;

PyObject* randomTrajPack(PyObjectPtr starts, PyObjectPtr templatePoints, PyObjectPtr ends)
{
    PackBuffers& b = packBuffers;
    Py_ssize_t n = 0;
    Py_ssize_t endCount = 0;
    Py_ssize_t m = 0;
    if (!readPointList(starts.object.get(), b.starts, n) || n < 1 ||
        !readPointList(ends.object.get(), b.ends, endCount) || endCount != n ||
        !readTemplate(templatePoints.object.get(), b.templatePoints, m) || m < 1) {
        Py_RETURN_NONE;
    }
    for (Py_ssize_t i = 0; i < n; ++i) {
        fitTemplate(b.templatePoints, uint64_t(m), b.starts[i], b.ends[i], b.fitted[i]);
    }
    return tupleOf(uint64_t(n), [&b, m](uint64_t i) {
        return tupleOf(uint64_t(m), [&b, i](uint64_t j) { return Script::getData(b.fitted[i][j]); });
    });
}

float getDistUnderWater(float t, float u, float diameter, float mass, float dragCoeff)
{
    return distUnderWater(t, u, diameter, mass, dragCoeff);
}

float getVeloUnderWater(float x, float u, float diameter, float mass, float dragCoeff)
{
    return veloUnderWater(x, u, diameter, mass, dragCoeff);
}

float getTimeUnderWater(float x, float u, float diameter, float mass, float dragCoeff)
{
    return timeUnderWater(x, u, diameter, mass, dragCoeff);
}

template <auto Function, Script::FixedString Name>
using QuenloFunction = Script::ModuleFunction<Function, Name, "Other">;

const QuenloFunction<&ballisticsTrajectory, "ballistics_trajectory"> ballisticsTrajectoryLink("Quenlo");
const QuenloFunction<&getDistUnderWater, "getDistUnderWater"> getDistUnderWaterLink("Quenlo");
const QuenloFunction<&getVeloUnderWater, "getVeloUnderWater"> getVeloUnderWaterLink("Quenlo");
const QuenloFunction<&getTimeUnderWater, "getTimeUnderWater"> getTimeUnderWaterLink("Quenlo");
const QuenloFunction<&setBallisticScale, "setBallisticScale"> setBallisticScaleLink("Quenlo");
const QuenloFunction<&randomTrajPack, "getRandomTrajPack"> getRandomTrajPackLink("Quenlo");
const QuenloFunction<&pyFlattenTrajHeight, "pyFlattenTrajHeight"> pyFlattenTrajHeightLink("Quenlo");
const QuenloFunction<&pyUnflattenTrajHeight, "pyUnflattenTrajHeight"> pyUnflattenTrajHeightLink("Quenlo");
const QuenloFunction<&setBallisticFlattening, "setBallisticFlattening"> setBallisticFlatteningLink("Quenlo");
const QuenloFunction<&getTrajectoryDist, "getTrajectoryDist"> getTrajectoryDistLink("Quenlo");

} // namespace
} // namespace Ballistics
