#pragma once

#include "cstdmf/vector4.h"

// Row-major 4x4 float matrix: rows 0 to 2 are the axes, row 3 the
// translation (a point p maps to p x M).
struct Matrix {
  float m[4][4] = {};

  static constexpr Matrix identity() {
    Matrix result;
    for (int i = 0; i < 4; ++i) result.m[i][i] = 1.f;
    return result;
  }

  constexpr Vector4 row(int i) const { return {m[i][0], m[i][1], m[i][2], m[i][3]}; }
  constexpr void setRow(int i, const Vector4& v) {
    m[i][0] = v.x;
    m[i][1] = v.y;
    m[i][2] = v.z;
    m[i][3] = v.w;
  }

  friend constexpr bool operator==(const Matrix& a, const Matrix& b) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if (a.m[r][c] != b.m[r][c]) return false;
    return true;
  }
};
