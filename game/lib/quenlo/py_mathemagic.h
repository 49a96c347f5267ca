#pragma once

// The Math module's game geometry for the scripts: smoothing of values and
// arithmetic on heading angles and sectors. Every script function answers
// under its "py" name and its short name ("pyDecay" and "decay").
//
// Angles are radians in double precision; a yaw of 0 points along +z and
// π/2 along +x. A sector (start, end) covers the headings met turning from
// start towards increasing angles until end.

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "cstdmf/vector2.h"
#include "cstdmf/vector3.h"

namespace pyMathemagic {

// x reduced into [0, 2π).
double wrapAngle(double x);
// Both wrapped, then one moved down by 2π so that they differ by at most π.
std::pair<double, double> alignAngles(double a, double b);
// Both wrapped, then b raised by 2π when below a: b lies in [a, a + 2π).
std::pair<double, double> alignAnglesAscend(double a, double b);
// The shorter arc between two headings, in [0, π].
double angleDistance(double a, double b);
// Both borders belong to the sector.
bool isAngleInSector(double angle, double start, double end);

double decay(double value, double target, double halfLife, double elapsed);
double changeValue(double current, double target, double step);
double changeValueAbs(double current, double target, double step);
Vector3 averagePoint3D(const std::vector<Vector3>& points);
Vector2 averagePoint2D(const std::vector<Vector2>& points);
// In [0, 2π), or in (−π, π] when `positive` is false.
double normaliseAngle(double angle, bool positive);
double lerpAngles(double a, double b, double t);
double changeAngle(double current, double target, double step);
// Turns from `from` towards `to` by delta in the direction of its sign and
// stops at `to`; a delta of 0 gives `from` unchanged.
double rotateAngle(double from, double to, double delta);
double clampAngle(double angle, double lower, double upper);
// The angle when inside the sector, else the nearer border (start on a tie).
double clampAngleToSector(double angle, double start, double end);
// The horizontal angle between two vectors, in [0, π].
float angleBetweenVectors(const Vector3& a, const Vector3& b);
Vector3 directionFromYaw(float yaw);
Vector3 directionFromYawPitch(float yaw, float pitch);

// Distances and projections (single precision). A segment shorter than
// 1e-5 counts as its first point.
Vector3 reflectRay(const Vector3& direction, const Vector3& normal);
float distToSegment(const Vector3& point, const Vector3& a, const Vector3& b);
float distToSegmentSqr(const Vector3& point, const Vector3& a, const Vector3& b);
// The distance to the unbounded line through a and b; to a when a = b.
float distToLine(const Vector3& point, const Vector3& a, const Vector3& b);
// The least distance from an end point of either segment to the other one.
float distanceBetweenSegments(const Vector3& a0, const Vector3& a1, const Vector3& b0, const Vector3& b1);
// Where the ray along a unit direction leaves the sphere; none when it
// misses or leaves behind the origin.
std::optional<Vector3> farthestPointOnSphereAndRay(const Vector3& centre, float radius, const Vector3& origin,
                                                   const Vector3& direction);
// Where the line through position meets the level plane y = height.
Vector3 yPlaneIntersectionPoint(const Vector3& position, const Vector3& direction, float height);

// Intersections in the x/z plane (y = 0 in the results).
std::optional<Vector3> rayIntersection2D(const Vector3& origin1, const Vector3& direction1, const Vector3& origin2,
                                         const Vector3& direction2);
bool segmentSegmentIntersect1D(float a0, float a1, float b0, float b1);
std::optional<Vector2> segmentSegmentIntersection2D(const Vector2& a0, const Vector2& a1, const Vector2& b0,
                                                    const Vector2& b1);
std::optional<Vector3> lineLineIntersection2D(const Vector3& a0, const Vector3& a1, const Vector3& b0,
                                              const Vector3& b1);

// Borders: element 0 the upper corner, element 1 the lower one.
Vector3 clampByBorders(const Vector3& position, const Vector3& upper, const Vector3& lower);
Vector3 clampByBordersWithDirection2D(const Vector3& position, const Vector3& towards, const Vector3& upper,
                                      const Vector3& lower);

} // namespace pyMathemagic
