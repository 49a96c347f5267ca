// The Math module's clamping to a box border given by its upper and lower
// corner (the map border's own tuple), and the inversion of heading
// sectors.

#include <cmath>
#include <optional>

#include "cstdmf/vector_math.h"
#include "pyscript/script_data.h"
#include "quenlo/gamelogic/angle_sectors.h"
#include "quenlo/internal/math_function.h"
#include "quenlo/math_geometry.h"
#include "quenlo/py_mathemagic.h"
#include "quenlo/script_point_lists.h"

namespace pyMathemagic {

namespace {

constexpr float kDirectionTolerance = 1e-6f;

float clampComponent(float c, float upper, float lower)
{
    if (c > upper) {
        return upper;
    }
    return c < lower ? lower : c;
}

// The parameter along d that brings the coordinate c back onto the nearer
// border it lies beyond; none when it lies within.
std::optional<float> borderParameter(float c, float d, float lower, float upper)
{
    float bound = 0.f;
    if (c < lower) {
        bound = lower;
    } else if (c > upper) {
        bound = upper;
    } else {
        return std::nullopt;
    }
    return std::fabs(d) <= kDirectionTolerance ? 0.f : (bound - c) / d;
}

} // namespace

Vector3 clampByBorders(const Vector3& position, const Vector3& upper, const Vector3& lower)
{
    return {clampComponent(position.x, upper.x, lower.x), clampComponent(position.y, upper.y, lower.y),
            clampComponent(position.z, upper.z, lower.z)};
}

Vector3 clampByBordersWithDirection2D(const Vector3& position, const Vector3& towards, const Vector3& upper,
                                      const Vector3& lower)
{
    const Vector3 d = towards - position;
    const std::optional<float> tx = borderParameter(position.x, d.x, lower.x, upper.x);
    const std::optional<float> tz = borderParameter(position.z, d.z, lower.z, upper.z);
    std::optional<float> t = tx ? tx : tz;
    if (tx && tz && std::fabs(*tz) > std::fabs(*tx)) {
        t = tz;
    }
    return t ? position + d * *t : position;
}

namespace {

// Borders shorter than their two corners are refused rather than read past.
bool hasCorners(const Quenlo::Vector3List& borders, const char* name)
{
    if (borders.points.size() >= 2) {
        return true;
    }
    PyErr_Format(PyExc_TypeError, "%s must hold the upper and the lower corner", name);
    return false;
}

PyObject* clampByBordersScript(const Vector3& position, const Quenlo::Vector3List& borders)
{
    if (!hasCorners(borders, "() argument 2")) {
        return nullptr;
    }
    return Script::getData(clampByBorders(position, borders.points[0], borders.points[1]));
}

PyObject* clampSectorByBordersScript(const Vector3& start, const Vector3& end, const Quenlo::Vector3List& borders)
{
    if (!hasCorners(borders, "() argument 3")) {
        return nullptr;
    }
    const auto clipped = Math::clampSegmentByBorders(start, end, borders.points);
    PyObject* first = optionalToScript(clipped[0]);
    PyObject* second = optionalToScript(clipped[1]);
    if (first == nullptr || second == nullptr) {
        Py_XDECREF(first);
        Py_XDECREF(second);
        return nullptr;
    }
    return Py_BuildValue("[NN]", first, second);
}

PyObject* clampWithDirectionScript(const Vector3& position, const Vector3& towards, const Quenlo::Vector3List& borders)
{
    if (!hasCorners(borders, "() argument 3")) {
        return nullptr;
    }
    return Script::getData(clampByBordersWithDirection2D(position, towards, borders.points[0], borders.points[1]));
}

PyObject* invertSectorsScript(const Quenlo::Vector2List& sectors, std::optional<NarrowFloat> margin)
{
    return listOf(Math::invertSectors(sectors.points, margin ? margin->value : 0.f));
}

const MathFunction<&clampByBordersScript, "pyClampByBorders"> clampByBordersLink("clampByBorders");
const MathFunction<&clampSectorByBordersScript, "pyClampSectorByBorders"> clampSectorByBordersLink(
    "clampSectorByBorders");
const MathFunction<&clampWithDirectionScript, "pyClampByBordersWithDirection2D"> clampWithDirectionLink(
    "clampByBordersWithDirection2D");
const MathFunction<&invertSectorsScript, "pyInvertSectors"> invertSectorsLink("invertSectors");

} // namespace

} // namespace pyMathemagic
