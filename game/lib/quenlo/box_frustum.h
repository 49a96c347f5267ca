#pragma once

// The six planes of an oriented box, for the frustum tests of the scripts.

#include <array>

#include "cstdmf/bounding_box.h"
#include "cstdmf/matrix.h"
#include "cstdmf/vector4.h"

struct Frustum {
    enum Plane { Left, Right, Top, Bottom, Near, Far };

    // Each plane (normal x, y, z, offset d): a point p lies inside when
    // normal . p + d >= 0.
    std::array<Vector4, 6> planes{};
    float minHeight = 0.f;

    // The planes of the box faces, inside positive, carried by m (normals by
    // its 3x3 part, not renormalised). The minimum height is the box's own
    // min.y, untransformed.
    void setFromBox(const BoundingBox& box, const Matrix& m);

    // normal . p + d of one plane.
    float distance(Plane plane, const Vector3& p) const;
};
