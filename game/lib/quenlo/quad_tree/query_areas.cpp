#include "quenlo/quad_tree/query_areas.h"

#include <cmath>
#include <limits>

#include "cstdmf/matrix_math.h"

namespace quadtree {
namespace area {

BoxLocalArea::BoxLocalArea(const Box2& localRectangle, const Matrix& transform)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    worldBounds = {inf, inf, -inf, -inf};
    local = {inf, inf, -inf, -inf};
    inverse.invert(transform);
    local = localRectangle;

    const Vector4 corner = transformPoint({localRectangle[0], 0.f, localRectangle[1]}, transform);
    const float px = corner.x / corner.w;
    const float pz = corner.z / corner.w;
    const float extents[3] = {localRectangle[2] - localRectangle[0], 0.f, localRectangle[3] - localRectangle[1]};
    float minX = px;
    float maxX = px;
    float minZ = pz;
    float maxZ = pz;
    for (int i = 0; i < 3; ++i) {
        const float a = extents[i] * transform.m[i][0];
        const float b = extents[i] * transform.m[i][2];
        (a > 0.f ? maxX : minX) += a;
        (b > 0.f ? maxZ : minZ) += b;
    }
    worldBounds = {minX, minZ, maxX, maxZ};
}

CircleArea::CircleArea(float x, float z, float radius)
    : bounds{x - radius, z - radius, x + radius, z + radius}, centreX(x), centreZ(z), radiusSquared(radius * radius)
{
}

} // namespace area

int classifyBox(const area::CircleArea& area, const Box2& node)
{
    const Box2& a = area.bounds;
    if (node[0] >= a[2] || node[2] <= a[0] || node[1] >= a[3] || node[3] <= a[1]) {
        return Outside;
    }
    if (!(node[0] >= a[0] && node[2] <= a[2] && node[1] >= a[1] && node[3] <= a[3])) {
        return Partly;
    }
    const float dx = std::abs((node[0] + node[2]) / 2.f - area.centreX) + (node[2] - node[0]) / 2.f;
    const float dz = std::abs((node[1] + node[3]) / 2.f - area.centreZ) + (node[3] - node[1]) / 2.f;
    return dx * dx + dz * dz <= area.radiusSquared ? Inside : Partly;
}

} // namespace quadtree
