#pragma once

#include "cstdmf/matrix.h"
#include "cstdmf/vector3.h"
#include "cstdmf/vector4.h"

// Row-vector products and the inverse of the plain matrix type.

// The row vector v times m.
constexpr Vector4 transform(const Vector4& v, const Matrix& m)
{
    Vector4 r;
    for (int c = 0; c < 4; ++c)
        r[c] = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c] + v.w * m.m[3][c];
    return r;
}

// (p, 1) times m, without the division by w.
constexpr Vector4 transformPoint(const Vector3& p, const Matrix& m)
{
    return transform({p.x, p.y, p.z, 1.f}, m);
}

constexpr Matrix operator*(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int i = 0; i < 4; ++i)
        r.setRow(i, transform(a.row(i), b));
    return r;
}

// The general inverse; false (and out untouched) when m is singular.
bool invert(const Matrix& m, Matrix& out);
