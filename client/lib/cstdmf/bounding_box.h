#pragma once

#include "cstdmf/vector3.h"

// Axis-aligned box given by its two corners. It is empty when any minimum
// exceeds its maximum.
struct BoundingBox
{
    Vector3 min;
    Vector3 max;

    constexpr bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
};
