#include "cstdmf/matrix_math.h"

#include <cmath>

#include "cstdmf/vector_math.h"

namespace {

// The 2x2 sub-determinants of the top (s) and bottom (c) row pairs, from
// which both the determinant and the cofactors follow.
struct Minors {
    float s[6];
    float c[6];

    explicit Minors(const Matrix& in)
    {
        const auto m = [&in](int r, int col) { return in.m[r][col]; };
        s[0] = m(0, 0) * m(1, 1) - m(1, 0) * m(0, 1);
        s[1] = m(0, 0) * m(1, 2) - m(1, 0) * m(0, 2);
        s[2] = m(0, 0) * m(1, 3) - m(1, 0) * m(0, 3);
        s[3] = m(0, 1) * m(1, 2) - m(1, 1) * m(0, 2);
        s[4] = m(0, 1) * m(1, 3) - m(1, 1) * m(0, 3);
        s[5] = m(0, 2) * m(1, 3) - m(1, 2) * m(0, 3);
        c[5] = m(2, 2) * m(3, 3) - m(3, 2) * m(2, 3);
        c[4] = m(2, 1) * m(3, 3) - m(3, 1) * m(2, 3);
        c[3] = m(2, 1) * m(3, 2) - m(3, 1) * m(2, 2);
        c[2] = m(2, 0) * m(3, 3) - m(3, 0) * m(2, 3);
        c[1] = m(2, 0) * m(3, 2) - m(3, 0) * m(2, 2);
        c[0] = m(2, 0) * m(3, 1) - m(3, 0) * m(2, 1);
    }

    float determinant() const
    {
        return s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0];
    }
};

} // namespace

bool invert(const Matrix& in, Matrix& out)
{
    const Minors minors(in);
    const float* s = minors.s;
    const float* c = minors.c;
    const float det = minors.determinant();
    if (det == 0.f || !std::isfinite(det))
        return false;
    const float inv = 1.f / det;

    const auto m = [&in](int r, int col) { return in.m[r][col]; };
    Matrix result;
    const auto r = [&result](int row, int col) -> float& { return result.m[row][col]; };
    r(0, 0) = (m(1, 1) * c[5] - m(1, 2) * c[4] + m(1, 3) * c[3]) * inv;
    r(0, 1) = (-m(0, 1) * c[5] + m(0, 2) * c[4] - m(0, 3) * c[3]) * inv;
    r(0, 2) = (m(3, 1) * s[5] - m(3, 2) * s[4] + m(3, 3) * s[3]) * inv;
    r(0, 3) = (-m(2, 1) * s[5] + m(2, 2) * s[4] - m(2, 3) * s[3]) * inv;
    r(1, 0) = (-m(1, 0) * c[5] + m(1, 2) * c[2] - m(1, 3) * c[1]) * inv;
    r(1, 1) = (m(0, 0) * c[5] - m(0, 2) * c[2] + m(0, 3) * c[1]) * inv;
    r(1, 2) = (-m(3, 0) * s[5] + m(3, 2) * s[2] - m(3, 3) * s[1]) * inv;
    r(1, 3) = (m(2, 0) * s[5] - m(2, 2) * s[2] + m(2, 3) * s[1]) * inv;
    r(2, 0) = (m(1, 0) * c[4] - m(1, 1) * c[2] + m(1, 3) * c[0]) * inv;
    r(2, 1) = (-m(0, 0) * c[4] + m(0, 1) * c[2] - m(0, 3) * c[0]) * inv;
    r(2, 2) = (m(3, 0) * s[4] - m(3, 1) * s[2] + m(3, 3) * s[0]) * inv;
    r(2, 3) = (-m(2, 0) * s[4] + m(2, 1) * s[2] - m(2, 3) * s[0]) * inv;
    r(3, 0) = (-m(1, 0) * c[3] + m(1, 1) * c[1] - m(1, 2) * c[0]) * inv;
    r(3, 1) = (m(0, 0) * c[3] - m(0, 1) * c[1] + m(0, 2) * c[0]) * inv;
    r(3, 2) = (-m(3, 0) * s[3] + m(3, 1) * s[1] - m(3, 2) * s[0]) * inv;
    r(3, 3) = (m(2, 0) * s[3] - m(2, 1) * s[1] + m(2, 2) * s[0]) * inv;
    // A determinant near the bottom of the float range overflows its
    // reciprocal: such a matrix has no usable inverse either.
    for (const auto& row : result.m)
        for (const float element : row)
            if (!std::isfinite(element))
                return false;
    out = result;
    return true;
}

float Matrix::determinant() const
{
    return Minors(*this).determinant();
}

bool Matrix::invert(const Matrix& source)
{
    return ::invert(source, *this);
}

void Matrix::setRotateX(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *this = {{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
}

void Matrix::setRotateY(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *this = {{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}};
}

void Matrix::setRotateZ(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *this = {{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

void Matrix::setRotate(float yaw, float pitch, float roll)
{
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    const float cr = std::cos(roll), sr = std::sin(roll);
    *this = {{{cr * cy + sr * sp * sy, sr * cp, sr * sp * cy - cr * sy, 0},
              {cr * sp * sy - sr * cy, cr * cp, sr * sy + cr * sp * cy, 0},
              {cp * sy, -sp, cp * cy, 0},
              {0, 0, 0, 1}}};
}

float Matrix::yaw() const
{
    const Vector3 n = normalise(axis(2));
    return std::atan2(n.x, n.z);
}

float Matrix::pitch() const
{
    const Vector3 n = normalise(axis(2));
    return -std::asin(std::fmin(1.f, std::fmax(-1.f, n.y)));
}

float Matrix::roll() const
{
    const Vector3 x = normalise(axis(0));
    const Vector3 z = normalise(axis(2));
    const float h = std::sqrt(z.z * z.z + z.x * z.x);
    // Computed before the tests: a zero h gives an infinite or NaN cosine,
    // and NaN reads as a half turn.
    const float c = (x.x * z.z - x.z * z.x) / h;
    if (!(c > -1.f))
        return 3.14159265f;
    if ((h > -0.0004f && h < 0.0004f) || c >= 1.f)
        return 0.f;
    const float angle = std::acos(c);
    return x.y < 0.f ? -angle : angle;
}

void Matrix::lookAt(const Vector3& position, const Vector3& direction, const Vector3& up)
{
    const Vector3 target = position + direction;
    const Vector3 z = normalise(target - position);
    const Vector3 x = normalise(cross(up, z));
    const Vector3 y = cross(z, x);
    *this = {{{x.x, y.x, z.x, 0},
              {x.y, y.y, z.y, 0},
              {x.z, y.z, z.z, 0},
              {-dot(x, position), -dot(y, position), -dot(z, position), 1}}};
}

void Matrix::perspectiveProjection(float fov, float aspect, float nearZ, float farZ)
{
    const float half = fov * 0.5f;
    const float k = std::cos(half) / std::sin(half);
    const float depth = farZ / (farZ - nearZ);
    *this = {{{k / aspect, 0, 0, 0}, {0, k, 0, 0}, {0, 0, depth, 1}, {0, 0, -nearZ * depth, 0}}};
}

void Matrix::orthogonalProjection(float width, float height, float nearZ, float farZ)
{
    const float depth = 1.f / (nearZ - farZ);
    *this = {{{2.f / width, 0, 0, 0}, {0, 2.f / height, 0, 0}, {0, 0, depth, 0}, {0, 0, -farZ * depth, 1}}};
}
