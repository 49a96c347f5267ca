#pragma once

#include "cstdmf/matrix.h"

// A rotation as a unit quaternion (x, y, z, w), w the scalar part. Its
// matrix follows the row-vector convention of Matrix, and a.then(b) is the
// rotation a followed by b: matrix(a.then(b)) = matrix(a) x matrix(b).
struct Quaternion {
    float x = 0.f;
    float y = 0.f;
    float z = 0.f;
    float w = 1.f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    // The rotation of the upper-left 3x3 block of `m`, divided by its length
    // (so a scale in the block is lost).
    static Quaternion fromMatrix(const Matrix& m);
    // The rotation matrix, with row 3 (0, 0, 0, 1).
    Matrix toMatrix() const;

    float dot(const Quaternion& other) const { return x * other.x + y * other.y + z * other.z + w * other.w; }
    Quaternion operator+(const Quaternion& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    Quaternion operator-(const Quaternion& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    Quaternion operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    Quaternion operator-() const { return {-x, -y, -z, -w}; }

    Quaternion then(const Quaternion& next) const;
    // The conjugate over the squared length; zero when the length is
    // (nearly) zero.
    Quaternion inverse() const;
    // Divided by its length: zero for a zero length, NaN for an infinite one.
    Quaternion normalised() const;
    // Logarithm and exponential of a unit quaternion (the vector part
    // carries the half angle).
    Quaternion ln() const;
    Quaternion exp() const;

    // Spherical interpolation from q0 (t = 0) to q1 (t = 1) along the shorter
    // arc; linear when the two are almost equal. Not normalised again.
    static Quaternion slerp(const Quaternion& q0, const Quaternion& q1, float t);

    // The control points of a spherical quadrangle curve from q1 to q2 with
    // the neighbours q0 and q3: squad(q1, a, b, c, t) then runs the curve.
    static void squadSetup(const Quaternion& q0, const Quaternion& q1, const Quaternion& q2, const Quaternion& q3,
                           Quaternion& a, Quaternion& b, Quaternion& c);
    static Quaternion squad(const Quaternion& q1, const Quaternion& a, const Quaternion& b, const Quaternion& c,
                            float t);
};
