#pragma once

#include <cstdint>

#include "cstdmf/bounding_box.h"
#include "cstdmf/matrix.h"
#include "cstdmf/vector3.h"

struct Triangle {
    Vector3 v0;
    Vector3 v1;
    Vector3 v2;
};

// out = in * B, where B maps the box onto the cube [-1, 1]^3. An empty box
// counts as having no extent, so its scales are infinite rather than negative.
void fitBoxToUnitCube(Matrix& out, const Matrix& in, const BoundingBox& box);

// Both faces count. On a hit no farther than distance, distance becomes the
// hit's parameter along direction (in units of its length); on a miss it is
// left untouched.
bool intersectRayTriangle(const Triangle& triangle, const Vector3& origin, const Vector3& direction, float& distance);

// The smallest k with 2^k >= a; 0 for 0 and 1.
uint32_t ceilLog2(uint32_t a);

// Conservative overlap of an oriented box (its matrix) with an axis-aligned box:
// the box must pass both the test in the oriented box's space and the test of
// its world-space extents.
bool obbOverlapsAabb(const Matrix& orientedBox, const BoundingBox& box);
