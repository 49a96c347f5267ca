#pragma once

// Sets of angle sectors: arcs of the circle given by a start and an end in
// radians, running from the start in increasing angle to the end (the arc may
// wrap through 0).

#include <span>
#include <vector>

#include "cstdmf/vector2.h"

namespace Math {

// The arcs of the full turn that none of the sectors covers, each widened by
// margin at both ends. Every arc starts in [0, 2π) and ends at or after its
// start; pieces narrower than 0.001 are left out. No sectors give the whole
// turn (0, 2π); a sector that spans a full turn, or sectors that cover every
// direction, give none. The arcs keep the order in which they arise: the
// first sector's complement, split in place by the later ones.
std::vector<Vector2> invertSectors(std::span<const Vector2> sectors, float margin);

} // namespace Math
