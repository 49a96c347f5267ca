#pragma once

// Single-precision angle arithmetic on the circle for gun mounts and their
// neighbours: reduction to one turn, arcs that may cross zero, stepping toward
// a target and clamping into a band. All values are radians. None of these
// functions allocates or calls a trigonometric function, since the gun
// rotator runs them for every arc test of every mount in every frame.

namespace Math {

// x reduced to one turn, [0, 2π). Float rounding can give exactly 2π for a
// tiny negative x; callers tolerate it.
float wrapAngle(float x);

// The unsigned angle between a and b, in [0, π].
float angleDistance(float a, float b);

// x as whole degrees in (-180, 180], rounded half up.
float toSignedDegrees(float x);

// Whether angle lies on the arc that runs from `from` in increasing angle to
// `to`, both ends included within 1e-6. Ends that reduce to the same value
// make the arc one direction, not the whole circle. When it lies on the arc
// and offset is given, offset receives its distance from the start.
bool isAngleInRange(float angle, float from, float to, float* offset = nullptr);

// a itself when it lies on the arc, otherwise the nearer end as given (ties
// go to `from`).
float clampAngleToSector(float a, float from, float to);

// current moved toward target by at most |step|, in the direction of the
// step's sign (the long way round when that is the way). The result is not
// reduced again: for a step below a turn it lies in [0, 4π). A zero or NaN
// step gives current unchanged.
float rotateAngleInDirection(float current, float target, float step);

// current moved toward target the shorter way by at most step. A step longer
// than the distance lands exactly on the target; the result keeps the aligned
// form and may be negative.
float rotateAngleTowards(float current, float target, float step);

// Both reduced, then one of them lowered by 2π so that they are at most π
// apart.
void alignAngles(float& a, float& b);

// a clamped between lo and hi, each comparison made on aligned values; meant
// for bands narrower than π. The result is in aligned form.
float clampAngle(float a, float lo, float hi);

// from reduced; to reduced and raised by a turn when it lies below from, so
// that the arc reads from <= to < from + 2π.
void normalizeSector(float& from, float& to);

} // namespace Math
