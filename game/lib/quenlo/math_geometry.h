#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "cstdmf/vector3.h"

// Pure geometry of the game code: lines, segments, intercepts, cylinders
// and polygons. The 2-D functions work in the horizontal x/z plane (y is
// up) and ignore y unless stated. None keeps state, logs or throws.
namespace Math {

// The shortest distance between two lines or segments and the parameters
// of the closest points: P0 + firstParam (P1 - P0) and Q0 + secondParam
// (Q1 - Q0).
struct LineDistance {
    float distance = 0.f;
    float firstParam = 0.f;
    float secondParam = 0.f;
};

// The clip state of clampSegmentByBorders: fractions cut off the start and
// the end; above 1 marks a segment that misses the box.
struct SegmentClip {
    float enterCut = 0.f;
    float exitCut = 0.f;
};

Vector3 closestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b);
// Nearly parallel lines keep firstParam 0.
LineDistance distanceBetweenLines(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1);
LineDistance distanceBetweenSegments(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1);

// The segment clipped to the box between borders[1] (lower corner) and
// borders[0] (upper corner); both entries empty when it misses. Needs at
// least two border points.
std::array<std::optional<Vector3>, 2> clampSegmentByBorders(const Vector3& start, const Vector3& end,
                                                            std::span<const Vector3> borders);
void clipSegmentAxis(float a, float b, float lo, float hi, SegmentClip& clip);

// Where the lines P1P2 and P3P4 meet (y = 0); empty when nearly parallel.
std::optional<Vector3> lineIntersection2D(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4);
std::optional<Vector3> segmentIntersection2D(const Vector3& p0, const Vector3& p1, const Vector3& q0,
                                             const Vector3& q1);
// Two objects, each the segment from its rear to its front point, moving
// front-first at their speeds: the crossing of their courses when both
// occupy it at overlapping times, the first within timeLimit.
std::optional<Vector3> movingSegmentsIntersection2D(const Vector3& p0, const Vector3& p1, float speed1,
                                                    const Vector3& q0, const Vector3& q1, float speed2,
                                                    float timeLimit);
// The points where segment AB meets the sphere, the farther from A first.
std::vector<Vector3> segmentSphereIntersectionPoints(const Vector3& centre, float radius, const Vector3& a,
                                                     const Vector3& b);
// Where a projectile fired from the shooter at `speed` meets a target that
// moves in a straight line.
std::optional<Vector3> interceptPoint2D(const Vector3& shooter, float speed, const Vector3& target,
                                        const Vector3& velocity);
// The same for a target that also changes height; always gives a point
// (the target position when there is no solution). With a level, a point
// above y = -level is moved down to it along the line towards the target.
std::optional<Vector3> interceptPoint3D(const Vector3& shooter, float speed, const Vector3& target,
                                        const Vector3& velocity, std::optional<float> level);
// The first point where the ray O + tD (t >= 0) meets the vertical
// cylinder standing on `base` with the given height; the origin when it
// starts inside.
std::optional<Vector3> intersectsCylinder(float radius, const Vector3& base, float height, const Vector3& origin,
                                          const Vector3& direction);
bool checkPointInPolygon(const Vector3& p, std::span<const Vector3> polygon);

} // namespace Math
