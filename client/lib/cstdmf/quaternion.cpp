#include "cstdmf/quaternion.h"

#include <cmath>
#include <limits>

namespace {

constexpr float kEpsilon = std::numeric_limits<float>::epsilon(); // 2^-23

// The quaternion product with the matrix order reversed: a followed by b.
Quaternion hamilton(const Quaternion& p, const Quaternion& q)
{
    return {p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
            p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

} // namespace

Quaternion Quaternion::fromMatrix(const Matrix& matrix)
{
    const auto m = [&matrix](int r, int c) { return matrix.m[r][c]; };
    Quaternion q;
    if (m(2, 2) <= 0.f) {
        if (m(1, 1) - m(0, 0) <= 0.f) {
            q = {1.f + m(0, 0) - m(1, 1) - m(2, 2), m(0, 1) + m(1, 0), m(0, 2) + m(2, 0), m(1, 2) - m(2, 1)};
        } else {
            q = {m(0, 1) + m(1, 0), 1.f - m(0, 0) + m(1, 1) - m(2, 2), m(1, 2) + m(2, 1), m(2, 0) - m(0, 2)};
        }
    } else if (m(1, 1) + m(0, 0) <= 0.f) {
        q = {m(0, 2) + m(2, 0), m(1, 2) + m(2, 1), 1.f - m(0, 0) - m(1, 1) + m(2, 2), m(0, 1) - m(1, 0)};
    } else {
        q = {m(1, 2) - m(2, 1), m(2, 0) - m(0, 2), m(0, 1) - m(1, 0), 1.f + m(0, 0) + m(1, 1) + m(2, 2)};
    }
    return q * (1.f / std::sqrt(q.dot(q)));
}

Matrix Quaternion::toMatrix() const
{
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0},
             {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0},
             {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0},
             {0, 0, 0, 1}}};
}

Quaternion Quaternion::then(const Quaternion& next) const
{
    return hamilton(next, *this);
}

Quaternion Quaternion::inverse() const
{
    const float squared = dot(*this);
    if (squared <= kEpsilon)
        return {0, 0, 0, 0};
    const float scale = 1.f / squared;
    return {-x * scale, -y * scale, -z * scale, w * scale};
}

Quaternion Quaternion::normalised() const
{
    const float squared = dot(*this);
    if (std::isinf(squared)) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan, nan, nan};
    }
    const float length = std::sqrt(squared);
    if (length == 0.f)
        return {0, 0, 0, 0};
    return *this * (1.f / length);
}

Quaternion Quaternion::ln() const
{
    if (w < -0.99999f || w > 0.99999f)
        return {x, y, z, 0};
    const float theta = std::acos(w);
    const float scale = theta / std::sin(theta);
    return {x * scale, y * scale, z * scale, 0};
}

Quaternion Quaternion::exp() const
{
    const float theta = std::sqrt(x * x + y * y + z * z);
    if (theta <= kEpsilon)
        return {x, y, z, std::cos(theta)};
    const float scale = std::sin(theta) / theta;
    return {x * scale, y * scale, z * scale, std::cos(theta)};
}

Quaternion Quaternion::slerp(const Quaternion& q0, const Quaternion& q1, float t)
{
    float c = q0.dot(q1);
    float sign = 1.f;
    if (c < 0.f) {
        sign = -1.f;
        c = -c;
    }
    float w0 = 1.f - t;
    float w1 = t;
    if (c < 1.f - 0.00001f) {
        const float omega = std::atan2(std::sqrt(1.f - c * c), c);
        const float sinOmega = std::sin(omega);
        w0 = std::sin((1.f - t) * omega) / sinOmega;
        w1 = std::sin(t * omega) / sinOmega;
    }
    return q0 * w0 + q1 * (sign * w1);
}

void Quaternion::squadSetup(const Quaternion& q0, const Quaternion& q1, const Quaternion& q2, const Quaternion& q3,
                            Quaternion& a, Quaternion& b, Quaternion& c)
{
    // Each neighbour on the same hemisphere as the point before it.
    const auto nearer = [](const Quaternion& from, const Quaternion& q) {
        const Quaternion sum = from + q;
        const Quaternion difference = from - q;
        return sum.dot(sum) < difference.dot(difference) ? -q : q;
    };
    const Quaternion q2n = nearer(q1, q2);
    const Quaternion q0n = nearer(q1, q0);
    const Quaternion q3n = nearer(q2n, q3);

    const Quaternion q1Inverse = q1.inverse();
    const Quaternion q2Inverse = q2n.inverse();
    const Quaternion aLog = q1Inverse.then(q0n).ln() + q1Inverse.then(q2n).ln();
    const Quaternion bLog = q2Inverse.then(q1).ln() + q2Inverse.then(q3n).ln();
    a = q1.then((aLog * -0.25f).exp());
    b = q2n.then((bLog * -0.25f).exp());
    c = q2n;
}

Quaternion Quaternion::squad(const Quaternion& q1, const Quaternion& a, const Quaternion& b, const Quaternion& c,
                             float t)
{
    return slerp(slerp(q1, c, t), slerp(a, b, t), 2.f * t * (1.f - t));
}

bool Matrix::decompose(Vector3& translation, Quaternion& rotation, Vector3& scale) const
{
    Vector3 rows[3];
    for (int i = 0; i < 3; ++i) {
        rows[i] = axis(i);
        scale[i] = std::sqrt(rows[i].x * rows[i].x + rows[i].y * rows[i].y + rows[i].z * rows[i].z);
    }
    translation = axis(3);
    for (int i = 0; i < 3; ++i) {
        if (scale[i] > -0.0004f && scale[i] < 0.0004f) {
            rotation = Quaternion();
            return false;
        }
    }
    const Vector3 zFromXy{rows[0].y * rows[1].z - rows[0].z * rows[1].y, rows[0].z * rows[1].x - rows[0].x * rows[1].z,
                          rows[0].x * rows[1].y - rows[0].y * rows[1].x};
    if (zFromXy.x * rows[2].x + zFromXy.y * rows[2].y + zFromXy.z * rows[2].z < 0.f) {
        scale.z = -scale.z;
    }
    Matrix unit = identity();
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            unit.m[i][k] = rows[i][k] / scale[i];
    rotation = Quaternion::fromMatrix(unit);
    return true;
}
