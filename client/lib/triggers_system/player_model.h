#pragma once

// What the triggers read of the player's model: its local bounding box, when
// it has one, and the current world transform of its scene node.

#include <optional>

#include "cstdmf/bounding_box.h"
#include "cstdmf/matrix.h"

namespace Triggers {

class PlayerModel {
public:
    virtual ~PlayerModel() = default;
    virtual std::optional<BoundingBox> localBoundingBox() const = 0;
    virtual Matrix worldTransform() const = 0;
};

} // namespace Triggers
