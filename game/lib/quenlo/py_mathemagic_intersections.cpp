// The Math module's intersections of rays, segments and lines, intercept
// points of moving targets and the point-in-polygon test.

#include <algorithm>
#include <cmath>
#include <optional>

#include "cstdmf/vector_math.h"
#include "pyscript/script_data.h"
#include "quenlo/internal/math_function.h"
#include "quenlo/math_geometry.h"
#include "quenlo/py_mathemagic.h"
#include "quenlo/script_point_lists.h"

namespace pyMathemagic {

namespace {

constexpr float kRayTolerance = 1e-6f;
constexpr float kDeterminantTolerance = 1.1920928955078125e-7f;
constexpr float kNoTimeLimit = 1e10f;

bool inUnitRange(float t)
{
    return t >= 0.f && t <= 1.f;
}

// The crossing parameter along a of two segments given by their x and y
// (or x and z) components; none when parallel or apart.
std::optional<float> segmentCrossing(float ax0, float ay0, float ax1, float ay1, float bx0, float by0, float bx1,
                                     float by1)
{
    const bool apartX = std::max(bx0, bx1) < std::min(ax0, ax1) || std::max(ax0, ax1) < std::min(bx0, bx1);
    const bool apartY = std::max(by0, by1) < std::min(ay0, ay1) || std::max(ay0, ay1) < std::min(by0, by1);
    if (apartX && apartY) {
        return std::nullopt;
    }
    const float dax = ax1 - ax0, day = ay1 - ay0;
    const float dbx = bx1 - bx0, dby = by1 - by0;
    const float den = dax * dby - dbx * day;
    if (den == 0.f || std::isnan(den)) {
        return std::nullopt;
    }
    const float inverse = 1.f / den;
    const float t = ((ay0 - by0) * dbx - (ax0 - bx0) * dby) * inverse;
    if (!inUnitRange(t)) {
        return std::nullopt;
    }
    const float s = ((ay0 - by0) * dax - (ax0 - bx0) * day) * inverse;
    if (!inUnitRange(s)) {
        return std::nullopt;
    }
    return t;
}

} // namespace

std::optional<Vector3> rayIntersection2D(const Vector3& o1, const Vector3& direction1, const Vector3& o2,
                                         const Vector3& direction2)
{
    const Vector3 d1 = (o1 + direction1) - o1;
    const Vector3 d2 = (o2 + direction2) - o2;
    const float den = d1.x * d2.z - d1.z * d2.x;
    if (!(std::fabs(den) >= kRayTolerance)) {
        return std::nullopt;
    }
    const float inverse = 1.f / den;
    const float t = ((o1.z - o2.z) * d2.x - (o1.x - o2.x) * d2.z) * inverse;
    const float s = ((o1.z - o2.z) * d1.x - (o1.x - o2.x) * d1.z) * inverse;
    if (t >= kRayTolerance && s >= kRayTolerance) {
        return Vector3{o1.x + t * d1.x, 0.f, o1.z + t * d1.z};
    }
    return std::nullopt;
}

bool segmentSegmentIntersect1D(float a0, float a1, float b0, float b1)
{
    return !(std::min(b0, b1) > std::max(a0, a1) || std::min(a0, a1) > std::max(b0, b1));
}

std::optional<Vector2> segmentSegmentIntersection2D(const Vector2& a0, const Vector2& a1, const Vector2& b0,
                                                    const Vector2& b1)
{
    const std::optional<float> t = segmentCrossing(a0.x, a0.y, a1.x, a1.y, b0.x, b0.y, b1.x, b1.y);
    if (!t) {
        return std::nullopt;
    }
    return a0 + (a1 - a0) * *t;
}

std::optional<Vector3> lineLineIntersection2D(const Vector3& a0, const Vector3& a1, const Vector3& b0,
                                              const Vector3& b1)
{
    const float den = (a0.x - a1.x) * (b0.z - b1.z) - (a0.z - a1.z) * (b0.x - b1.x);
    if (-kDeterminantTolerance < den && den < kDeterminantTolerance) {
        return std::nullopt;
    }
    const float p = a0.x * a1.z - a0.z * a1.x;
    const float q = b0.x * b1.z - b0.z * b1.x;
    const float inverse = 1.f / den;
    const float x = (p * (b0.x - b1.x) - q * (a0.x - a1.x)) * inverse;
    const float z = (p * (b0.z - b1.z) - q * (a0.z - a1.z)) * inverse;
    return Vector3{x, 0.f, z};
}

namespace {

// The optional depth: None for none, else a number; anything else leaves
// its TypeError pending for the unhandled-error tail, with a depth of 0.
std::optional<float> readDepth(const ScriptObject& object)
{
    if (object.get() == nullptr || object.get() == Py_None) {
        return std::nullopt;
    }
    double value = 0.;
    if (Script::setData(object.get(), value, "") != 0) {
        return 0.f;
    }
    return float(value);
}

PyObject* rayIntersection2DScript(const Vector3& o1, const Vector3& d1, const Vector3& o2, const Vector3& d2)
{
    return optionalToScript(rayIntersection2D(o1, d1, o2, d2));
}

bool segmentSegmentIntersect1DScript(NarrowFloat a0, NarrowFloat a1, NarrowFloat b0, NarrowFloat b1)
{
    return segmentSegmentIntersect1D(a0.value, a1.value, b0.value, b1.value);
}

PyObject* segmentSegmentIntersection2DScript(const Vector2& a0, const Vector2& a1, const Vector2& b0, const Vector2& b1)
{
    const std::optional<Vector2> point = segmentSegmentIntersection2D(a0, a1, b0, b1);
    if (!point) {
        Py_RETURN_NONE;
    }
    return Script::getData(*point);
}

PyObject* segmentSegmentIntersection3DScript(const Vector3& a0, const Vector3& a1, const Vector3& b0, const Vector3& b1)
{
    const std::optional<Vector2> point =
        segmentSegmentIntersection2D({a0.x, a0.z}, {a1.x, a1.z}, {b0.x, b0.z}, {b1.x, b1.z});
    if (!point) {
        Py_RETURN_NONE;
    }
    return Script::getData(Vector3{point->x, 0.f, point->y});
}

PyObject* movingSegmentsScript(const Vector3& a0, const Vector3& a1, NarrowFloat speedA, const Vector3& b0,
                               const Vector3& b1, NarrowFloat speedB, std::optional<NarrowFloat> timeLimit)
{
    return optionalToScript(Math::movingSegmentsIntersection2D(a0, a1, speedA.value, b0, b1, speedB.value,
                                                               timeLimit ? timeLimit->value : kNoTimeLimit));
}

PyObject* lineLineIntersection2DScript(const Vector3& a0, const Vector3& a1, const Vector3& b0, const Vector3& b1)
{
    return optionalToScript(lineLineIntersection2D(a0, a1, b0, b1));
}

PyObject* interceptPoint2DScript(const Vector3& shooter, NarrowFloat speed, const Vector3& target,
                                 const Vector3& velocity)
{
    return optionalToScript(Math::interceptPoint2D(shooter, speed.value, target, velocity));
}

PyObject* interceptPoint3DScript(const Vector3& shooter, NarrowFloat speed, const Vector3& target,
                                 const Vector3& velocity, std::optional<ScriptObject> depth)
{
    const std::optional<float> level = depth ? readDepth(*depth) : std::nullopt;
    return optionalToScript(Math::interceptPoint3D(shooter, speed.value, target, velocity, level));
}

bool checkPointInPolygonScript(const Vector3& point, const Quenlo::Vector3List& polygon)
{
    return Math::checkPointInPolygon(point, polygon.points);
}

const MathFunction<&rayIntersection2DScript, "pyRayIntersection2D"> rayIntersection2DLink("rayIntersection2D");
const MathFunction<&segmentSegmentIntersect1DScript, "pySegmentSegmentIntersect1D"> segmentIntersect1DLink(
    "segmentSegmentIntersect1D");
const MathFunction<&segmentSegmentIntersection2DScript, "pySegmentSegmentIntersection2D"> segmentIntersection2DLink(
    "segmentSegmentIntersection2D");
const MathFunction<&segmentSegmentIntersection3DScript, "pySegmentSegmentIntersection3D"> segmentIntersection3DLink(
    "segmentSegmentIntersection3D");
const MathFunction<&movingSegmentsScript, "pyMovingSegmentsIntersection2D"> movingSegmentsLink(
    "movingSegmentsIntersection2D");
const MathFunction<&lineLineIntersection2DScript, "pyLineLineIntersection2D"> lineLineIntersection2DLink(
    "lineLineIntersection2D");
const MathFunction<&interceptPoint2DScript, "pyGetInterceptPoint2D"> interceptPoint2DLink("getInterceptPoint2D");
const MathFunction<&interceptPoint3DScript, "pyGetInterceptPoint3D"> interceptPoint3DLink("getInterceptPoint3D");
const MathFunction<&checkPointInPolygonScript, "pyCheckPointInPolygon"> checkPointInPolygonLink("checkPointInPolygon");

} // namespace

} // namespace pyMathemagic
