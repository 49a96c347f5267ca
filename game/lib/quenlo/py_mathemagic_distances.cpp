// The Math module's distances and projections of points, segments and
// lines, and rays against spheres, a level plane and an upright cylinder.

#include <cmath>
#include <optional>

#include "cstdmf/vector_math.h"
#include "pyscript/script_data.h"
#include "quenlo/internal/math_function.h"
#include "quenlo/math_geometry.h"
#include "quenlo/py_mathemagic.h"

namespace pyMathemagic {

namespace {

constexpr float kRootTolerance = 1e-6f;
constexpr float kPlaneTolerance = 1e-4f;

float lengthSquared(const Vector3& v)
{
    return dot(v, v);
}

// The two closest points of a solved pair of segments or lines.
PyObject* closestPointsToScript(const Math::LineDistance& solved, const Vector3& a0, const Vector3& a1,
                                const Vector3& b0, const Vector3& b1)
{
    return tupleOf({Script::getData(solved.distance), Script::getData(a0 + (a1 - a0) * solved.firstParam),
                    Script::getData(b0 + (b1 - b0) * solved.secondParam)});
}

// The signed distances from a line point, along the unit direction, to
// where the line meets the sphere at `offset` from it: none, the tangent
// one, or nearer and farther.
struct SphereRoots {
    int count = 0;
    float near = 0.f;
    float far = 0.f;
};
SphereRoots lineSphereRoots(const Vector3& offset, float radius, const Vector3& direction)
{
    const float k = dot(offset, direction) / length(direction);
    const float m = k * k - lengthSquared(offset) + radius * radius;
    if (std::fabs(m) > kRootTolerance) {
        if (m < 0.f) {
            return {};
        }
        const float root = std::sqrt(m);
        return {2, k - root, k + root};
    }
    return {1, k, k};
}

} // namespace

Vector3 reflectRay(const Vector3& direction, const Vector3& normal)
{
    const float k = dot(direction, normal);
    return direction - normal * k * 2.f;
}

float distToSegmentSqr(const Vector3& point, const Vector3& a, const Vector3& b)
{
    return lengthSquared(point - Math::closestPointOnSegment(point, a, b));
}

float distToSegment(const Vector3& point, const Vector3& a, const Vector3& b)
{
    return length(point - Math::closestPointOnSegment(point, a, b));
}

float distToLine(const Vector3& point, const Vector3& a, const Vector3& b)
{
    const Vector3 d = b - a;
    const float q = lengthSquared(d);
    // A line through one point is that point; dividing by its zero length
    // would answer NaN.
    if (!(q > 0.f)) {
        return length(a - point);
    }
    const float t = dot(point - a, d) / q;
    return length(a + d * t - point);
}

float distanceBetweenSegments(const Vector3& a0, const Vector3& a1, const Vector3& b0, const Vector3& b1)
{
    const float candidates[] = {distToSegment(b0, a0, a1), distToSegment(b1, a0, a1), distToSegment(a0, b0, b1),
                                distToSegment(a1, b0, b1)};
    float least = candidates[0];
    for (float c : candidates) {
        if (c < least) {
            least = c;
        }
    }
    return least;
}

std::optional<Vector3> farthestPointOnSphereAndRay(const Vector3& centre, float radius, const Vector3& origin,
                                                   const Vector3& direction)
{
    const SphereRoots roots = lineSphereRoots(centre - origin, radius, direction);
    if (roots.count == 0 || roots.far < 0.f) {
        return std::nullopt;
    }
    return origin + direction * roots.far;
}

Vector3 yPlaneIntersectionPoint(const Vector3& position, const Vector3& direction, float height)
{
    if (position.y == height) {
        return position;
    }
    if (std::fabs(direction.y) > kPlaneTolerance) {
        const float k = (position.y - height) / direction.y;
        return position - direction * k;
    }
    return {position.x, height, position.z};
}

namespace {

PyObject* distanceBetweenSegmentsAndClosestPoints(const Vector3& a0, const Vector3& a1, const Vector3& b0,
                                                  const Vector3& b1)
{
    return closestPointsToScript(Math::distanceBetweenSegments(a0, a1, b0, b1), a0, a1, b0, b1);
}

PyObject* distanceBetweenLinesAndClosestPoints(const Vector3& a0, const Vector3& a1, const Vector3& b0,
                                               const Vector3& b1)
{
    return closestPointsToScript(Math::distanceBetweenLines(a0, a1, b0, b1), a0, a1, b0, b1);
}

PyObject* farthestPointScript(const Vector3& centre, NarrowFloat radius, const Vector3& origin,
                              const Vector3& direction)
{
    return optionalToScript(farthestPointOnSphereAndRay(centre, radius.value, origin, direction));
}

PyObject* lineSphereIntersectByVec(const Vector3& offset, NarrowFloat radius, const Vector3& direction)
{
    const SphereRoots roots = lineSphereRoots(offset, radius.value, direction);
    switch (roots.count) {
    case 0:
        return PyTuple_New(0);
    case 1:
        return tupleOf({Script::getData(roots.near)});
    default:
        return tupleOf({Script::getData(roots.near), Script::getData(roots.far)});
    }
}

PyObject* segmentSphereIntersectionPoints(const Vector3& centre, NarrowFloat radius, const Vector3& a, const Vector3& b)
{
    return listOf(Math::segmentSphereIntersectionPoints(centre, radius.value, a, b));
}

Vector3 yPlaneScript(const Vector3& position, const Vector3& direction, std::optional<NarrowFloat> height)
{
    return yPlaneIntersectionPoint(position, direction, height ? height->value : 0.f);
}

PyObject* intersectsCylinder(NarrowFloat radius, const Vector3& base, NarrowFloat height, const Vector3& start,
                             const Vector3& direction)
{
    const std::optional<Vector3> hit = Math::intersectsCylinder(radius.value, base, height.value, start, direction);
    return tupleOf({Script::getData(hit.has_value()), Script::getData(hit.value_or(Vector3{}))});
}

const MathFunction<&reflectRay, "pyReflectRay"> reflectRayLink("reflectRay");
const MathFunction<&Math::closestPointOnSegment, "pyProjectionToSegment"> projectionToSegmentLink(
    "projectionToSegment");
const MathFunction<&distanceBetweenSegments, "pyDistanceBetweenSegments"> distanceBetweenSegmentsLink(
    "distanceBetweenSegments");
const MathFunction<&distanceBetweenSegmentsAndClosestPoints, "pyDistanceBetweenSegmentsAndClosestPoints">
    distanceBetweenSegmentsAndClosestPointsLink(
        "distanceBetweenSegmentsAndClosestPoints",
        "Return min distance between segments in 3D, and closest points on segments.");
const MathFunction<&distToSegment, "pyDistToSegment"> distToSegmentLink("distToSegment");
const MathFunction<&distToSegmentSqr, "pyDistToSegmentSqr"> distToSegmentSqrLink("distToSegmentSqr");
const MathFunction<&distToLine, "pyDistToLine"> distToLineLink("distToLine");
const MathFunction<&distanceBetweenLinesAndClosestPoints, "pyDistanceBetweenLinesAndClosestPoints">
    distanceBetweenLinesAndClosestPointsLink("distanceBetweenLinesAndClosestPoints",
                                             "Return min distance between lines in 3D, and closest points on lines.");
const MathFunction<&farthestPointScript, "pyGetFarthestPointOnSphereAndRay"> farthestPointLink(
    "getFarthestPointOnSphereAndRay");
const MathFunction<&lineSphereIntersectByVec, "pyLineSphereIntersectByVec"> lineSphereIntersectByVecLink(
    "lineSphereIntersectByVec");
const MathFunction<&segmentSphereIntersectionPoints, "pySegmentSphereIntersectionPoints">
    segmentSphereIntersectionPointsLink("segmentSphereIntersectionPoints");
const MathFunction<&yPlaneScript, "pyGetYPlaneIntersectionPoint"> yPlaneLink("getYPlaneIntersectionPoint");
const MathFunction<&intersectsCylinder, "pyIntersectsCylinder"> intersectsCylinderLink("intersectsCylinder");

} // namespace

} // namespace pyMathemagic
