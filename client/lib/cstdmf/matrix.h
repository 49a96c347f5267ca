#pragma once

#include "cstdmf/vector3.h"
#include "cstdmf/vector4.h"

struct Quaternion;

// Row-major 4x4 float matrix: rows 0 to 2 are the axes, row 3 the
// translation (a point p maps to p x M, so A x B applies A first). Axes are
// left-handed with y up; angles are radians. The operations below are
// defined in matrix_math.cpp.
struct Matrix {
    float m[4][4] = {};

    static constexpr Matrix identity()
    {
        Matrix result;
        for (int i = 0; i < 4; ++i)
            result.m[i][i] = 1.f;
        return result;
    }

    constexpr Vector4 row(int i) const { return {m[i][0], m[i][1], m[i][2], m[i][3]}; }
    constexpr void setRow(int i, const Vector4& v)
    {
        m[i][0] = v.x;
        m[i][1] = v.y;
        m[i][2] = v.z;
        m[i][3] = v.w;
    }

    // The first three elements of a row.
    constexpr Vector3 axis(int i) const { return {m[i][0], m[i][1], m[i][2]}; }

    // Rotations about one axis, with no translation.
    void setRotateX(float angle);
    void setRotateY(float angle);
    void setRotateZ(float angle);
    // Rz(roll) x Rx(pitch) x Ry(yaw): roll first, then pitch (positive turns
    // the z axis down), then yaw (positive turns z towards +x); no translation.
    void setRotate(float yaw, float pitch, float roll);
    // The angles setRotate took, read back from the z and x axes.
    float yaw() const;
    float pitch() const;
    float roll() const;

    // The view transform (world to camera) of a left-handed camera at
    // `position` looking along `direction`; degenerate input gives zero axes.
    void lookAt(const Vector3& position, const Vector3& direction, const Vector3& up);
    // Left-handed perspective projection; depth runs from 0 at nearZ to 1 at
    // farZ (pass the planes exchanged for reversed depth). Nothing validated.
    void perspectiveProjection(float fov, float aspect, float nearZ, float farZ);
    // Orthographic projection with reversed depth: 1 at nearZ, 0 at farZ.
    void orthogonalProjection(float width, float height, float nearZ, float farZ);

    float determinant() const;
    // This matrix becomes the inverse of `source` (which may be this matrix).
    // False when `source` has no finite inverse; this matrix is then unchanged.
    bool invert(const Matrix& source);

    // Splits the matrix into scale (lengths of rows 0 to 2), rotation and
    // translation (row 3). A row whose length lies within 0.0004 of zero
    // gives the identity rotation and false; a left-handed row set gets a
    // negative z scale so that the rotation stays proper. Defined with the
    // quaternion.
    bool decompose(Vector3& translation, Quaternion& rotation, Vector3& scale) const;

    friend constexpr bool operator==(const Matrix& a, const Matrix& b)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (a.m[r][c] != b.m[r][c])
                    return false;
        return true;
    }
};
