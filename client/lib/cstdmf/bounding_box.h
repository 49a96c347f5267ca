#pragma once

#include "cstdmf/vector3.h"

struct Matrix;

// Axis-aligned box given by its two corners. It is empty when any minimum
// exceeds its maximum.
struct BoundingBox {
    Vector3 min;
    Vector3 max;

    constexpr bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }

    // The parameters at which the line origin + t * direction enters and
    // leaves the box: only hits at t > 0 strictly inside a face count; entry
    // is the smallest counted t (0 when it equals the largest), exit the
    // largest. Without a counted hit entry is +infinity and exit -1. True
    // when exit >= 0.
    bool clipLine(const Vector3& origin, const Vector3& direction, float& entry, float& exit) const;

    // Clips the segment start..end against this box grown by margin (slab
    // test; an axis along which the segment hardly moves must start inside
    // its slab). True, with start and end moved onto the inside part, when
    // that part is longer than a point; false otherwise (start and end then
    // unchanged).
    bool intersectsRay(Vector3& start, Vector3& end, float margin) const;

    // Whether the segment crosses one of the box's faces at a point strictly
    // inside that face and strictly between its ends. A segment wholly inside
    // the box crosses no face: callers test its ends first.
    bool intersectsSegment(const Vector3& start, const Vector3& end) const;

    // Replaces the box by the box of its image under m: the min corner as a
    // point (divided by w), then each axis's extent times the matrix rows,
    // the positive parts added to max and the others to min. An empty box is
    // transformed all the same.
    void transformBy(const Matrix& m);
};
