#include "quenlo/physics/world_convex_shape.h"

#include <algorithm>
#include <cmath>

#include "quenlo/physics/internal/vector_ops.h"

namespace Physics {

using namespace internal;

namespace {

// Whether p lies inside the polygon of corners in order (normal n), edges
// included: outside means strictly beyond some edge.
template <class Corner>
bool insidePolygon(const Vector3& p, size_t count, const Corner& corner, const Vector3& n)
{
    for (size_t j = 1; j <= count; ++j) {
        const Vector3& a = corner(j - 1);
        const Vector3& b = corner(j % count);
        if (dot(p - a, cross(b - a, n)) > 0.f)
            return false;
    }
    return true;
}

float tetrahedronVolume(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3)
{
    return std::fabs(dot(cross(p3 - p0, p2 - p0), p1 - p0)) * 0.16666667f;
}

// Keeps the part of triangle (a, b, c) with y < 0; 0, 3 or 4 points.
size_t clipBelowWater(const Vector3 (&triangle)[3], Vector3 (&out)[4])
{
    size_t count = 0;
    for (int i = 0; i < 3; ++i) {
        const Vector3& p = triangle[i];
        const Vector3& q = triangle[(i + 1) % 3];
        const bool pBelow = p.y < 0.f;
        const bool qBelow = q.y < 0.f;
        if (pBelow)
            out[count++] = p;
        if (pBelow != qBelow) {
            const float t = p.y / (p.y - q.y);
            out[count++] = p + (q - p) * t;
        }
    }
    return count;
}

} // namespace

void WorldConvexShape::init(const ConvexShape& model)
{
    shape = &model;
    dirty = All;
    vertices.assign(model.vertices.size(), Vector3());
    faces = &model.faces;
    edges = &model.edges;
    tetrahedra = &model.tetrahedra;
    planes.assign(model.faces.size(), Plane());
    tetrahedronData.assign(model.tetrahedra.size(), TetrahedronData());
    transform = Matrix::identity();
    boundingBox = kMarkerBox;
}

void WorldConvexShape::updateCache(uint32_t mask)
{
    const uint32_t served = mask & dirty;
    if (served & Vertices) {
        for (size_t i = 0; i < vertices.size(); ++i)
            vertices[i] = applyPoint(transform, shape->vertices[i]);
    }
    if (served & Planes) {
        for (size_t i = 0; i < planes.size(); ++i) {
            Plane& plane = planes[i];
            plane.normal = normalise(applyVector(transform, shape->planes[i].normal));
            const Face& face = (*faces)[i];
            plane.d = face.vertexIndices.empty() ? 0.f : dot(plane.normal, vertices[face.vertexIndices[0]]);
        }
    }
    if (served & Tetrahedra) {
        for (size_t i = 0; i < tetrahedronData.size(); ++i) {
            const Tetrahedron& t = (*tetrahedra)[i];
            const Vector3& p0 = vertices[t.v[0]];
            const Vector3& p1 = vertices[t.v[1]];
            const Vector3& p2 = vertices[t.v[2]];
            const Vector3& p3 = vertices[t.v[3]];
            tetrahedronData[i].centroid = (p0 + p1 + p2 + p3) * 0.25f;
            tetrahedronData[i].volume = tetrahedronVolume(p0, p1, p2, p3);
        }
    }
    if (served & Box) {
        boundingBox = shape->boundingBox;
        if (boundingBox.max.x >= boundingBox.min.x && boundingBox.max.y >= boundingBox.min.y &&
            boundingBox.max.z >= boundingBox.min.z) {
            boundingBox.transformBy(transform);
        } else {
            boundingBox = kMarkerBox;
            for (const Vector3& v : vertices)
                growBox(boundingBox, v);
        }
    }
    dirty &= ~served;
}

uint32_t WorldConvexShape::collideRay(const Vector3& origin, const Vector3& direction, float maxDistance, RayHit* hits,
                                      uint32_t capacity)
{
    if (capacity == 0)
        return 0;
    updateCache(Vertices | Planes);
    const std::vector<Face>& faceList = *faces;
    if (faceList.empty())
        return 0;
    struct Found {
        size_t face = 0;
        float t = 0.f;
        bool found = false;
    } entering, leaving;
    for (size_t i = 0; i < faceList.size() && !(entering.found && leaving.found); ++i) {
        const Plane& plane = planes[i];
        const float k = dot(direction, plane.normal);
        Found* slot = nullptr;
        if (k > kFloatEpsilon && !leaving.found)
            slot = &leaving;
        else if (k < -kFloatEpsilon && !entering.found)
            slot = &entering;
        if (!slot)
            continue;
        const float t = (plane.d - dot(plane.normal, origin)) / k;
        if (!(t >= 0.f))
            continue;
        const Vector3 p = origin + direction * t;
        const std::vector<uint32_t>& corners = faceList[i].vertexIndices;
        if (corners.empty())
            continue;
        if (insidePolygon(
                p, corners.size(), [&](size_t j) -> const Vector3& { return vertices[corners[j]]; }, plane.normal))
            *slot = {i, t, true};
    }
    uint32_t written = 0;
    for (const Found* found : {&entering, &leaving}) {
        if (!found->found || !(found->t <= maxDistance) || written >= capacity)
            continue;
        RayHit& hit = hits[written++];
        hit.material = faceList[found->face].material;
        hit.point = origin + direction * found->t;
        hit.distance = found->t;
        hit.normal = planes[found->face].normal;
    }
    return written;
}

uint32_t WorldConvexShape::collideSegment(const Vector3& start, const Vector3& end, RayHit* hits, int capacity)
{
    updateCache(Box);
    const Vector3 d = end - start;
    const float len = length(d);
    if (!(len > kSmallestNormal))
        return 0;
    if (!insideHalfOpen(boundingBox.min, boundingBox.max, start) &&
        !insideHalfOpen(boundingBox.min, boundingBox.max, end) && !boundingBox.intersectsSegment(start, end))
        return 0;
    return collideRay(start, divide(d, len), len, hits, capacity < 0 ? 0u : uint32_t(capacity));
}

bool WorldConvexShape::underwaterVolume(float& volumeOut, Vector3& centreOut)
{
    updateCache(Vertices | Planes | Tetrahedra);
    if (tetrahedronData.empty())
        return false;
    float total = 0.f;
    Vector3 weighted;
    for (size_t i = 0; i < tetrahedronData.size(); ++i) {
        const Tetrahedron& t = (*tetrahedra)[i];
        const Vector3 p[4] = {vertices[t.v[0]], vertices[t.v[1]], vertices[t.v[2]], vertices[t.v[3]]};
        bool allAtOrAbove = true;
        bool anyAbove = false;
        for (const Vector3& q : p) {
            allAtOrAbove = allAtOrAbove && q.y >= 0.f;
            anyAbove = anyAbove || q.y > 0.f;
        }
        if (allAtOrAbove)
            continue;
        if (!anyAbove) {
            total += tetrahedronData[i].volume;
            weighted = weighted + tetrahedronData[i].centroid * tetrahedronData[i].volume;
            continue;
        }

        // Straddling the water: the submerged part as its clipped faces and
        // the cap on the water plane.
        struct Polygon {
            Vector3 points[6];
            size_t count = 0;
        } polygons[5];
        size_t polygonCount = 0;
        const int faceCorners[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 2, 3}};
        for (const auto& corners : faceCorners) {
            const Vector3 triangle[3] = {p[corners[0]], p[corners[1]], p[corners[2]]};
            Vector3 clipped[4];
            const size_t n = clipBelowWater(triangle, clipped);
            if (n == 0)
                continue;
            Polygon& polygon = polygons[polygonCount++];
            std::copy(clipped, clipped + n, polygon.points);
            polygon.count = n;
        }
        const int edgeEnds[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
        Vector3 cap[6];
        float keys[6];
        size_t capCount = 0;
        for (const auto& ends : edgeEnds) {
            const Vector3& a = p[ends[0]];
            const Vector3& b = p[ends[1]];
            if (!((a.y > 0.f && b.y <= 0.f) || (b.y > 0.f && a.y <= 0.f)))
                continue;
            const float s = a.y / (a.y - b.y);
            cap[capCount++] = a + (b - a) * s;
        }
        if (capCount >= 2) {
            keys[0] = cap[0].y;
            for (size_t k = 1; k < capCount; ++k)
                keys[k] = std::atan2(cap[k].z - cap[0].z, cap[k].x - cap[0].x);
            size_t order[6] = {0, 1, 2, 3, 4, 5};
            std::stable_sort(order, order + capCount, [&](size_t a, size_t b) { return keys[a] < keys[b]; });
            Polygon& polygon = polygons[polygonCount++];
            for (size_t k = 0; k < capCount; ++k) {
                polygon.points[k] = cap[order[k]];
                polygon.points[k].y = 0.f;
            }
            polygon.count = capCount;
        }
        if (polygonCount < 2)
            continue;

        const Vector3 q = polygons[0].points[0];
        for (size_t k = 0; k < polygonCount; ++k) {
            const Polygon& polygon = polygons[k];
            if (polygon.count < 3)
                continue;
            bool touchesReference = false;
            for (size_t m = 0; m < polygon.count; ++m)
                touchesReference = touchesReference || lengthSquared(polygon.points[m] - q) <= 1e-6f;
            if (touchesReference)
                continue;
            const Vector3& p0 = polygon.points[0];
            for (size_t m = 1; m + 1 < polygon.count; ++m) {
                const Vector3& pk = polygon.points[m];
                const Vector3& pk1 = polygon.points[m + 1];
                const float v = std::fabs(dot(cross(pk1 - q, pk - q), p0 - q)) * 0.16666667f;
                total += v;
                weighted = weighted + (q + p0 + pk + pk1) * (v * 0.25f);
            }
        }
    }
    if (!(total > kFloatEpsilon))
        return false;
    volumeOut = total;
    centreOut = divide(weighted, total);
    return true;
}

} // namespace Physics
