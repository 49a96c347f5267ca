#pragma once

// The areas of the horizontal x-z plane that the mine quad tree is queried
// with, and how a node's box is classified against them. Boxes and bounds
// are (minimum x, minimum z, maximum x, maximum z).

#include <array>

#include "cstdmf/matrix.h"

namespace quadtree {

using Box2 = std::array<float, 4>;

// How a node box lies against an area.
enum Classification : int { Inside = 0, Outside = 1, Partly = 2 };

namespace area {

// A rectangle in a local frame placed in the world by a transform.
struct BoxLocalArea {
    // `transform`: rows 0 to 2 the images of the axes, row 3 the translation.
    BoxLocalArea(const Box2& localRectangle, const Matrix& transform);

    Box2 worldBounds;
    Matrix inverse; // world to local
    Box2 local;
};

struct CircleArea {
    CircleArea(float centreX, float centreZ, float radius);

    Box2 bounds;
    float centreX;
    float centreZ;
    float radiusSquared;
};

} // namespace area

// Outside when the node misses the circle's bounding square (touching edges
// included), inside when its farthest corner lies within the circle, else
// partly inside.
int classifyBox(const area::CircleArea& area, const Box2& node);

} // namespace quadtree
