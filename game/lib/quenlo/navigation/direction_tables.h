#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The grid directions of the navigation map and what is derived from them:
// the link record of each direction, heading angles (0 along +y, growing
// clockwise, in [0, 2*pi)) and sector bounds halfway between neighbouring
// headings. A map uses either the 8-direction or the 16-direction set.
namespace Navigation {

struct CellOffset {
    int32_t dx;
    int32_t dy;
    constexpr bool operator==(const CellOffset&) const = default;
};

// A move of two steps; sum = first + second.
struct TwoStepMove {
    CellOffset sum;
    CellOffset first;
    CellOffset second;
};

inline constexpr std::array<CellOffset, 8> directions8 = {
    {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}}};
inline constexpr std::array<CellOffset, 16> directions16 = {{{0, 1},
                                                             {1, 2},
                                                             {1, 1},
                                                             {2, 1},
                                                             {1, 0},
                                                             {2, -1},
                                                             {1, -1},
                                                             {1, -2},
                                                             {0, -1},
                                                             {-1, -2},
                                                             {-1, -1},
                                                             {-2, -1},
                                                             {-1, 0},
                                                             {-2, 1},
                                                             {-1, 1},
                                                             {-1, 2}}};

// What the grid search needs of one direction.
struct Link {
    CellOffset offset;
    // The neighbouring directions, one step counter-clockwise and clockwise.
    CellOffset turnLeft;
    CellOffset turnRight;
    int32_t opposite;
    CellOffset oppositeTurnLeft;
    CellOffset oppositeTurnRight;
    // The heading's four two-step moves (8-direction set only, else null).
    const TwoStepMove* twoStepMoves;
};

void makeManeuvers8(Link& link, int direction);
void makeManeuvers16(Link& link, int direction);

// For each 8-direction heading d, with o = (d + 4) mod 8: d then d - 1, d then
// d + 1, o then o - 1, o then o + 1.
const std::array<TwoStepMove, 32>& twoStepMoves();

struct DirectionSet {
    const Link* links;
    const float* angles;
    const float* sectorBounds;
    size_t count;
};

const DirectionSet& directionSet8();
const DirectionSet& directionSet16();

} // namespace Navigation
