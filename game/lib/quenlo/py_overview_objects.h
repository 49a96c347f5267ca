#pragma once

// The OverviewObjects script module: whether the overview objects' bounding
// boxes are drawn, and the transform applied to them. The drawing reads the
// state from here.

#include <optional>

#include "cstdmf/bounding_box.h"
#include "cstdmf/matrix.h"

namespace OverviewObjects {

struct Transform {
    BoundingBox box;
    Matrix matrix;
};

bool boundingBoxDrawStatus();
// The transform set by the scripts, none after clearTransform.
std::optional<Transform> transform();

} // namespace OverviewObjects
