#pragma once

#include <cmath>
#include <limits>

#include "cstdmf/vector2.h"
#include "cstdmf/vector3.h"
#include "cstdmf/vector4.h"

// Component-wise arithmetic, dot and cross products of the plain vector types.

constexpr Vector2 operator+(const Vector2& a, const Vector2& b)
{
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(const Vector2& a, const Vector2& b)
{
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator*(const Vector2& a, float s)
{
    return {a.x * s, a.y * s};
}
constexpr float dot(const Vector2& a, const Vector2& b)
{
    return a.x * b.x + a.y * b.y;
}

constexpr Vector3 operator+(const Vector3& a, const Vector3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3 operator-(const Vector3& a, const Vector3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3 operator*(const Vector3& a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
constexpr float dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vector3 cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

constexpr Vector4 operator+(const Vector4& a, const Vector4& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(const Vector4& a, const Vector4& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator*(const Vector4& a, float s)
{
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
constexpr Vector4 operator/(const Vector4& a, float s)
{
    return {a.x / s, a.y / s, a.z / s, a.w / s};
}
constexpr float dot(const Vector4& a, const Vector4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

constexpr Vector4 operator*(const Vector4& a, const Vector4& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}

// v divided by its length: the zero vector when the length is 0, NaN
// components when the squared length overflows to infinity.
template <class V>
V normalise(const V& v)
{
    const float squared = dot(v, v);
    V result;
    if (std::isinf(squared)) {
        for (int i = 0; i < int(sizeof(V) / sizeof(float)); ++i)
            result[i] = std::numeric_limits<float>::quiet_NaN();
        return result;
    }
    const float length = std::sqrt(squared);
    if (length == 0.f)
        return result;
    for (int i = 0; i < int(sizeof(V) / sizeof(float)); ++i)
        result[i] = v[i] / length;
    return result;
}

inline float length(const Vector3& v)
{
    return std::sqrt(dot(v, v));
}
