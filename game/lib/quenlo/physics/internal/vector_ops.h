#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "cstdmf/matrix.h"
#include "cstdmf/matrix_math.h"
#include "cstdmf/vector_math.h"

// Small vector helpers the physics shares; results follow the float
// evaluation order written here (the module builds without contraction).
namespace Physics::internal {

inline constexpr float kFloatEpsilon = 1.1920929e-7f;
inline constexpr float kSmallestNormal = 1.1754944e-38f;
inline constexpr float kFloatMax = 3.4028235e38f;

constexpr Vector3 operator-(const Vector3& v)
{
    return {-v.x, -v.y, -v.z};
}
constexpr Vector3 divide(const Vector3& v, float s)
{
    return {v.x / s, v.y / s, v.z / s};
}
constexpr float lengthSquared(const Vector3& v)
{
    return dot(v, v);
}

// The point p under m, divided by the resulting w.
inline Vector3 applyPoint(const Matrix& m, const Vector3& p)
{
    const Vector4 r = transformPoint(p, m);
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

// The direction v under the upper 3x3 part of m.
constexpr Vector3 applyVector(const Matrix& m, const Vector3& v)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

// min <= p < max on every axis.
constexpr bool insideHalfOpen(const Vector3& min, const Vector3& max, const Vector3& p)
{
    return min.x <= p.x && p.x < max.x && min.y <= p.y && p.y < max.y && min.z <= p.z && p.z < max.z;
}

// Stack scratch of N entries left uninitialised (Vector3 would otherwise
// zero all of them on every call); users write before they read.
template <class T, size_t N>
union Scratch {
    Scratch() {}
    T items[N];
};

// int(f) + add (truncating toward zero) clamped to 0 .. limit; values beyond
// the int range, and NaN, are brought into it before the conversion.
inline int nodeIndex(float f, int add, int limit)
{
    const float bounded = std::fmax(std::fmin(f, 1e9f), -1e9f);
    return std::clamp(int(bounded) + add, 0, limit);
}

} // namespace Physics::internal
