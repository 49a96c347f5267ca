#pragma once

#include "cstdmf/vector3.h"
#include "cstdmf/vector4.h"

// 4x4 float matrix stored row by row, used with row vectors: a point p is
// transformed as p * M, so rows 0-2 are the axes and row 3 the translation.
struct Matrix
{
    Vector4 row[4];

    static constexpr Matrix identity()
    {
        return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    }

    constexpr float& operator()(int r, int c) { return (&row[r].x)[c]; }
    constexpr float operator()(int r, int c) const { return (&row[r].x)[c]; }
    constexpr bool operator==(const Matrix&) const = default;

    // The row vector v times this matrix.
    constexpr Vector4 transform(const Vector4& v) const
    {
        return row[0] * v.x + row[1] * v.y + row[2] * v.z + row[3] * v.w;
    }

    // (p, 1) times this matrix, without the division by w.
    constexpr Vector4 transformPoint(const Vector3& p) const { return transform({p.x, p.y, p.z, 1.f}); }

    // this * other.
    constexpr Matrix operator*(const Matrix& other) const
    {
        return {{other.transform(row[0]), other.transform(row[1]), other.transform(row[2]),
                 other.transform(row[3])}};
    }

    // The general inverse; false (and out untouched) when the matrix is singular.
    bool invert(Matrix& out) const;
};
