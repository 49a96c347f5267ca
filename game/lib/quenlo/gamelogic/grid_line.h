#pragma once

// The grid cells on the straight line between two cells, for the navigation
// grid's sight tests.

#include <cstdint>
#include <vector>

namespace Navigation {

struct GridCell {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

// Appends the cells from a to b, both included, one per step along the
// longer axis; the other coordinate is rounded, halves away from zero.
void traceGridLine(GridCell a, GridCell b, std::vector<GridCell>& out);

} // namespace Navigation
