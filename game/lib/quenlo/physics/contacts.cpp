#include "quenlo/physics/contacts.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "quenlo/physics/internal/vector_ops.h"
#include "quenlo/physics/terrain_height_map.h"
#include "quenlo/physics/world_convex_shape.h"

namespace Physics {

using namespace internal;

namespace {

constexpr float kFeatureTolerance = 1e-4f;

struct Interval {
    float min = kFloatMax;
    float max = -kFloatMax;
};

inline Interval project(const std::vector<Vector3>& vertices, const Vector3& axis)
{
    Interval r;
    for (const Vector3& v : vertices) {
        const float p = dot(v, axis);
        r.min = p < r.min ? p : r.min;
        r.max = p > r.max ? p : r.max;
    }
    return r;
}

struct Feature {
    enum Kind { None, Face, Edge, Vertex } kind = None;
    uint32_t index = 0;
};

// The face, else the edge, else the vertex whose corners all project to
// `level` along the contact normal.
Feature touchingFeature(const WorldConvexShape& shape, const float* projections, float level)
{
    const auto matches = [&](uint32_t vertex) { return std::fabs(level - projections[vertex]) < kFeatureTolerance; };
    const std::vector<Face>& faces = *shape.faces;
    for (uint32_t i = 0; i < faces.size(); ++i) {
        const std::vector<uint32_t>& c = faces[i].vertexIndices;
        if (c.size() >= 3 && matches(c[0]) && matches(c[1]) && matches(c[2]))
            return {Feature::Face, i};
    }
    const std::vector<Edge>& edges = *shape.edges;
    for (uint32_t i = 0; i < edges.size(); ++i)
        if (matches(edges[i].v0) && matches(edges[i].v1))
            return {Feature::Edge, i};
    for (uint32_t i = 0; i < shape.vertices.size(); ++i)
        if (matches(i))
            return {Feature::Vertex, i};
    return {};
}

using CornerTable = Scratch<Vector3, kMaxFaceCorners>;

// Copies a face's world corners into a scratch table.
size_t faceCorners(const WorldConvexShape& shape, uint32_t face, CornerTable& table)
{
    const std::vector<uint32_t>& indices = (*shape.faces)[face].vertexIndices;
    const size_t n = std::min<size_t>(indices.size(), kMaxFaceCorners);
    for (size_t i = 0; i < n; ++i)
        table.items[i] = shape.vertices[indices[i]];
    return n;
}

// Inside or on the polygon's edges, seen along its normal.
bool insideFace(const Vector3& p, const Vector3* corners, size_t count, const Vector3& normal)
{
    if (count == 0)
        return false;
    for (size_t j = 1; j <= count; ++j) {
        const Vector3& a = corners[j - 1];
        const Vector3& b = corners[j % count];
        if (dot(p - a, cross(b - a, normal)) > 0.f)
            return false;
    }
    return true;
}

CollisionContact pointContact(const Vector3& point, const Vector3& normal, float depth, WorldConvexShape* a,
                              WorldConvexShape* b)
{
    CollisionContact c;
    c.point = point;
    c.normal = normal;
    c.depth = depth;
    c.shapeA = a;
    c.shapeB = b;
    c.kind = CollisionContact::PointFace;
    return c;
}

} // namespace

uint32_t collide(WorldConvexShape& a, WorldConvexShape& b, CollisionContact* contacts, uint32_t capacity)
{
    a.updateCache(WorldConvexShape::Box);
    b.updateCache(WorldConvexShape::Box);
    for (int k = 0; k < 3; ++k)
        if (!(a.boundingBox.max[k] >= b.boundingBox.min[k] && b.boundingBox.max[k] >= a.boundingBox.min[k]))
            return 0;
    a.updateCache(WorldConvexShape::Vertices | WorldConvexShape::Planes);
    b.updateCache(WorldConvexShape::Vertices | WorldConvexShape::Planes);

    float best = kFloatMax;
    Vector3 normal;
    // False when u separates the shapes.
    const auto test = [&](const Vector3& u) {
        const Interval pa = project(a.vertices, u);
        const Interval pb = project(b.vertices, u);
        if (pb.min - pa.max > 0.f && pb.max - pa.min > 0.f)
            return false;
        const float s1 = pb.max - pa.min;
        const float s2 = pa.max - pb.min;
        const bool positive = s1 <= s2;
        const float depth = positive ? s1 : s2;
        if (!(pb.min - pa.max >= 0.f) && !(pb.max - pa.min >= 0.f))
            return false;
        if (std::fabs(depth) < best) {
            best = std::fabs(depth);
            normal = positive ? u : -u;
        }
        return true;
    };
    // A degenerate face has a zero normal, which is no axis at all.
    for (const Plane& plane : a.planes)
        if (!(plane.normal == Vector3()) && !test(plane.normal))
            return 0;
    for (const Plane& plane : b.planes)
        if (!(plane.normal == Vector3()) && !test(plane.normal))
            return 0;
    // B's edge directions once per pair (when they fit the scratch table).
    constexpr size_t kScratchEdges = 256;
    const std::vector<Edge>& edgesB = *b.edges;
    Scratch<Vector3, kScratchEdges> scratchB;
    Vector3* const directionsB = scratchB.items;
    const bool cached = edgesB.size() <= kScratchEdges;
    if (cached)
        for (size_t j = 0; j < edgesB.size(); ++j)
            directionsB[j] = b.vertices[edgesB[j].v1] - b.vertices[edgesB[j].v0];
    for (const Edge& ea : *a.edges) {
        const Vector3 da = a.vertices[ea.v1] - a.vertices[ea.v0];
        for (size_t j = 0; j < edgesB.size(); ++j) {
            const Vector3 db = cached ? directionsB[j] : b.vertices[edgesB[j].v1] - b.vertices[edgesB[j].v0];
            const Vector3 u = cross(da, db);
            // Parallel edges (a zero product) need no square root.
            if (lengthSquared(u) == 0.f)
                continue;
            const float len = length(u);
            if (!(len > kSmallestNormal))
                continue;
            if (!test(divide(u, len)))
                return 0;
        }
    }
    return generateContacts(a, b, normal, best, contacts, capacity);
}

uint32_t generateContacts(WorldConvexShape& a, WorldConvexShape& b, const Vector3& n, float depth,
                          CollisionContact* contacts, uint32_t capacity)
{
    if (a.vertices.size() > kMaxShapeVertices || b.vertices.size() > kMaxShapeVertices)
        return 0;
    std::array<float, kMaxShapeVertices> projA;
    std::array<float, kMaxShapeVertices> projB;
    float lowA = kFloatMax;
    float highB = -kFloatMax;
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        projA[i] = dot(a.vertices[i], n);
        lowA = projA[i] < lowA ? projA[i] : lowA;
    }
    for (size_t i = 0; i < b.vertices.size(); ++i) {
        projB[i] = dot(b.vertices[i], n);
        highB = projB[i] > highB ? projB[i] : highB;
    }
    const Feature fa = touchingFeature(a, projA.data(), lowA);
    const Feature fb = touchingFeature(b, projB.data(), highB);
    using K = Feature::Kind;
    if (fa.kind == K::Edge && fb.kind == K::Edge)
        return edgeEdgeContact(a, fa.index, b, fb.index, n, depth, contacts, capacity);
    if (fa.kind == K::Face && fb.kind == K::Face)
        return faceFaceContacts(a, fa.index, b, fb.index, n, depth, contacts, capacity);
    if (fa.kind == K::Face && fb.kind == K::Edge)
        return faceEdgeContacts(a, fa.index, b, fb.index, n, depth, contacts, capacity);
    if (fa.kind == K::Edge && fb.kind == K::Face)
        return faceEdgeContacts(b, fb.index, a, fa.index, -n, depth, contacts, capacity);
    if (fa.kind == K::Face && fb.kind == K::Vertex) {
        if (capacity == 0)
            return 0;
        contacts[0] = pointContact(b.vertices[fb.index], -n, depth, &b, &a);
        return 1;
    }
    if (fa.kind == K::Vertex && fb.kind == K::Face) {
        if (capacity == 0)
            return 0;
        contacts[0] = pointContact(a.vertices[fa.index], n, depth, &a, &b);
        return 1;
    }
    return 0;
}

uint32_t edgeEdgeContact(WorldConvexShape& a, uint32_t edgeA, WorldConvexShape& b, uint32_t edgeB, const Vector3& n,
                         float depth, CollisionContact* contacts, uint32_t capacity)
{
    if (capacity == 0)
        return 0;
    const Vector3& a0 = a.vertices[(*a.edges)[edgeA].v0];
    const Vector3& a1 = a.vertices[(*a.edges)[edgeA].v1];
    const Vector3& b0 = b.vertices[(*b.edges)[edgeB].v0];
    const Vector3& b1 = b.vertices[(*b.edges)[edgeB].v1];
    const Vector3 eA = a1 - a0;
    const Vector3 eB = b1 - b0;
    const Vector3 t = cross(eA, n);
    const float k = dot(eB, t);
    if (std::fabs(k) <= kSmallestNormal)
        return 0;
    const float s = dot(a0 - b0, t) / k;
    const Vector3 p = b0 + eB * s - n * depth;
    const float pa = dot(p, eA);
    const float pb = dot(p, eB);
    if (!(dot(a0, eA) <= pa && pa <= dot(a1, eA) && dot(b0, eB) <= pb && pb <= dot(b1, eB)))
        return 0;
    CollisionContact& c = contacts[0];
    c = pointContact(p, n, depth, &a, &b);
    c.kind = CollisionContact::EdgeEdge;
    c.edgeA = edgeA;
    c.edgeB = edgeB;
    return 1;
}

uint32_t faceFaceContacts(WorldConvexShape& a, uint32_t faceA, WorldConvexShape& b, uint32_t faceB, const Vector3& n,
                          float depth, CollisionContact* contacts, uint32_t capacity)
{
    CornerTable tableA;
    CornerTable tableB;
    const size_t countA = faceCorners(a, faceA, tableA);
    const size_t countB = faceCorners(b, faceB, tableB);
    Vector3* const cornersA = tableA.items;
    Vector3* const cornersB = tableB.items;
    if (countA == 0 || countB == 0)
        return 0;
    const float f = dot(n, cornersB[0]) - dot(n, cornersA[0]);
    for (size_t i = 0; i < countB; ++i)
        cornersB[i] = cornersB[i] - n * f;
    uint32_t count = 0;
    const Vector3& normalA = a.planes[faceA].normal;
    const Vector3& normalB = b.planes[faceB].normal;
    for (size_t i = 0; i < countB && count < capacity; ++i)
        if (insideFace(cornersB[i], cornersA, countA, normalA))
            contacts[count++] = pointContact(cornersB[i], n, f, &a, &b);
    for (size_t i = 0; i < countA && count < capacity; ++i)
        if (insideFace(cornersA[i], cornersB, countB, normalB))
            contacts[count++] = pointContact(cornersA[i], n, f, &a, &b);
    for (const uint32_t ea : (*a.faces)[faceA].edgeIndices)
        for (const uint32_t eb : (*b.faces)[faceB].edgeIndices)
            count += edgeEdgeContact(a, ea, b, eb, n, depth, contacts + count, capacity - count);
    return count;
}

uint32_t faceEdgeContacts(WorldConvexShape& a, uint32_t faceA, WorldConvexShape& b, uint32_t edgeB, const Vector3& n,
                          float depth, CollisionContact* contacts, uint32_t capacity)
{
    CornerTable tableA;
    const size_t countA = faceCorners(a, faceA, tableA);
    const Vector3* const cornersA = tableA.items;
    if (countA == 0)
        return 0;
    const Vector3& b0 = b.vertices[(*b.edges)[edgeB].v0];
    const Vector3& b1 = b.vertices[(*b.edges)[edgeB].v1];
    const float e = dot(n, b0) - dot(n, cornersA[0]);
    const Vector3 ends[2] = {b0 - n * e, b1 - n * e};
    const Vector3& normalA = a.planes[faceA].normal;
    uint32_t count = 0;
    for (const Vector3& end : ends)
        if (count < capacity && insideFace(end, cornersA, countA, normalA))
            contacts[count++] = pointContact(end, n, e, &a, &b);
    for (const uint32_t ea : (*a.faces)[faceA].edgeIndices)
        count += edgeEdgeContact(a, ea, b, edgeB, n, depth, contacts + count, capacity - count);
    return count;
}

uint32_t collideTerrain(WorldConvexShape& shape, const TerrainHeightMap& map, const Vector3& origin,
                        CollisionContact* contacts, uint32_t capacity)
{
    shape.updateCache(WorldConvexShape::Box);
    const float sx = map.spacingX();
    const float sz = map.spacingZ();
    const int cx = map.countX();
    const int cz = map.countZ();
    const BoundingBox& box = shape.boundingBox;
    const int i0 = nodeIndex((box.min.x - origin.x) / sx, 0, cx);
    const int j0 = nodeIndex((box.min.z - origin.z) / sz, 0, cz);
    const int i1 = nodeIndex((box.max.x - origin.x) / sx, 1, cx);
    const int j1 = nodeIndex((box.max.z - origin.z) / sz, 1, cz);
    if (i0 == i1 || j0 == j1)
        return 0;

    // The scan reaches one node around the range, but never past the map.
    bool reachesBox = false;
    for (int i = std::max(i0 - 1, 0); i <= std::min(i1, cx - 1) && !reachesBox; ++i)
        for (int j = std::max(j0 - 1, 0); j <= std::min(j1, cz - 1) && !reachesBox; ++j)
            reachesBox = map.heightAtNode(i, j) >= box.min.y;
    if (!reachesBox)
        return 0;

    shape.updateCache(WorldConvexShape::Vertices | WorldConvexShape::Planes);
    uint32_t count = 0;
    for (const Vector3& v : shape.vertices)
        count += vertexTerrainContact(shape, v - origin, map, contacts + count, capacity - count);
    for (uint32_t k = 0; k < count; ++k)
        contacts[k].point = contacts[k].point + origin;

    for (int i = i0; i < i1; ++i) {
        for (int j = j0; j < j1; ++j) {
            const Vector3 p{float(i) * sx + origin.x, map.heightAtNode(i, j) + origin.y, float(j) * sz + origin.z};
            const Vector3 ground = map.normalAtNode(i + map.offsetX(), j + map.offsetZ());
            count += terrainNodeContact(shape, p, ground, contacts + count, capacity - count);
        }
    }
    return count;
}

uint32_t vertexTerrainContact(WorldConvexShape& shape, const Vector3& p, const TerrainHeightMap& map,
                              CollisionContact* contacts, uint32_t capacity)
{
    if (capacity == 0)
        return 0;
    const float fx = p.x / map.spacingX();
    const float fz = p.z / map.spacingZ();
    // Outside the map (NaN included) before converting to int.
    if (!(fx > -1.f && fx < float(map.countX()) && fz > -1.f && fz < float(map.countZ())))
        return 0;
    const int ix = int(fx);
    const int iz = int(fz);
    if (ix < 0 || ix >= map.countX() || iz < 0 || iz >= map.countZ())
        return 0;
    const float h = map.heightAt(p.x, p.z);
    if (!(h >= p.y))
        return 0;
    const Vector3 ground = map.normalAtNode(ix + map.offsetX(), iz + map.offsetZ());
    contacts[0] = pointContact(p, ground, ground.y * (h - p.y), &shape, nullptr);
    return 1;
}

uint32_t terrainNodeContact(WorldConvexShape& shape, const Vector3& p, const Vector3& ground,
                            CollisionContact* contacts, uint32_t capacity)
{
    if (capacity == 0 || shape.planes.empty())
        return 0;
    float best = kFloatMax;
    const Plane* bestPlane = nullptr;
    for (const Plane& plane : shape.planes) {
        const float g = plane.d - dot(plane.normal, p);
        if (g < 0.f)
            return 0;
        if (g < best && dot(plane.normal, ground) < 0.f) {
            best = g;
            bestPlane = &plane;
        }
    }
    if (!bestPlane)
        return 0;
    contacts[0] = pointContact(p + bestPlane->normal * best, -bestPlane->normal, best, &shape, nullptr);
    return 1;
}

} // namespace Physics
