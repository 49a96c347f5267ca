#include "cstdmf/math_helpers.h"

#include <bit>
#include <cmath>

#include "cstdmf/matrix_math.h"
#include "cstdmf/vector_math.h"

void fitBoxToUnitCube(Matrix& out, const Matrix& in, const BoundingBox& box)
{
    const bool empty = box.isEmpty();
    const Vector3 extent = empty ? Vector3{} : box.max - box.min;
    const Vector3 scale{2.f / extent.x, 2.f / extent.y, 2.f / extent.z};
    const Vector3 centre{-(box.min.x + box.max.x) / 2.f, -(box.min.y + box.max.y) / 2.f,
                         -(box.min.z + box.max.z) / 2.f};
    const Matrix fit{{{scale.x, 0, 0, 0},
                      {0, scale.y, 0, 0},
                      {0, 0, scale.z, 0},
                      {centre.x * scale.x, centre.y * scale.y, centre.z * scale.z, 1}}};
    out = in * fit;
}

bool intersectRayTriangle(const Triangle& triangle, const Vector3& origin, const Vector3& direction, float& distance)
{
    const Vector3 e1 = triangle.v1 - triangle.v0;
    const Vector3 e2 = triangle.v2 - triangle.v0;
    const Vector3 p = cross(direction, e2);
    const float det = dot(e1, p);
    if (det > -1e-6f && det < 1e-6f)
        return false;

    const Vector3 t = origin - triangle.v0;
    const float u = dot(t, p) / det;
    if (u < 0.f || u > 1.f)
        return false;

    const Vector3 q = cross(t, e1);
    const float v = dot(direction, q) / det;
    if (v < 0.f || u + v > 1.f)
        return false;

    const float hit = dot(e2, q) / det;
    if (hit <= 0.f || hit > distance)
        return false;
    distance = hit;
    return true;
}

uint32_t ceilLog2(uint32_t a)
{
    uint32_t smeared = a;
    smeared |= smeared >> 1;
    smeared |= smeared >> 2;
    smeared |= smeared >> 4;
    smeared |= smeared >> 8;
    smeared |= smeared >> 16;
    const uint32_t floorLog2 = static_cast<uint32_t>(std::popcount(smeared >> 1));
    return floorLog2 + ((a & (a - 1)) != 0 ? 1u : 0u);
}

namespace {

// The axis-aligned box seen from the oriented box's own space must touch the
// cube [-1, 1]^3.
bool passesLocalTest(const Matrix& inverse, const BoundingBox& box)
{
    const Vector4 corner = transformPoint(box.min, inverse);
    Vector3 low{corner.x / corner.w, corner.y / corner.w, corner.z / corner.w};
    Vector3 high = low;
    const float extent[3] = {box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z};
    for (int k = 0; k < 3; ++k) {
        for (int axis = 0; axis < 3; ++axis) {
            const float step = inverse.m[k][axis] * extent[k];
            float& end = step > 0.f ? high[axis] : low[axis];
            end += step;
        }
    }
    return high.x > -1.f && low.x < 1.f && high.y > -1.f && low.y < 1.f && high.z > -1.f && low.z < 1.f;
}

bool passesWorldTest(const Matrix& m, const BoundingBox& box)
{
    const Vector3 half{0.5f * (std::fabs(m.m[0][0]) + std::fabs(m.m[1][0]) + std::fabs(m.m[2][0])),
                       0.5f * (std::fabs(m.m[0][1]) + std::fabs(m.m[1][1]) + std::fabs(m.m[2][1])),
                       0.5f * (std::fabs(m.m[0][2]) + std::fabs(m.m[1][2]) + std::fabs(m.m[2][2]))};
    const Vector3 centre{m.m[3][0], m.m[3][1], m.m[3][2]};
    const Vector3 lo = centre - half;
    const Vector3 hi = centre + half;
    return hi.x >= box.min.x && lo.x <= box.max.x && hi.y >= box.min.y && lo.y <= box.max.y && hi.z >= box.min.z &&
           lo.z <= box.max.z;
}

} // namespace

bool obbOverlapsAabb(const Matrix& orientedBox, const BoundingBox& box)
{
    // A flat oriented box has no inverse; its world extents still decide.
    Matrix inverse;
    if (invert(orientedBox, inverse) && !passesLocalTest(inverse, box))
        return false;
    return passesWorldTest(orientedBox, box);
}
