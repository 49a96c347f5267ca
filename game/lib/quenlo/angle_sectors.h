#pragma once

#include <span>
#include <vector>

#include "cstdmf/vector2.h"

namespace Math {

// The arcs of the full turn that none of the sectors covers, each widened
// by `margin` at both ends. A sector is (x = start, y = end) in radians,
// turning towards increasing angles, and may wrap through 0. No sectors
// leave the whole turn (0, 2π); a sector of a full turn leaves nothing.
// The arcs come in the order in which the first sector's complement is cut.
std::vector<Vector2> invertSectors(std::span<const Vector2> sectors, float margin);

} // namespace Math
