#include "quenlo/physics/pyPhysics/hit_script.h"

#include <algorithm>
#include <array>
#include <span>

#include "cstdmf/vector_math.h"
#include "pyscript/script_data.h"

namespace Physics::pyPhysics {

namespace {

constexpr float kNoLimit = 3.4028235e38f;

bool insideHalfOpen(const BoundingBox& box, const Vector3& p)
{
    return box.min.x <= p.x && p.x < box.max.x && box.min.y <= p.y && p.y < box.max.y && box.min.z <= p.z &&
           p.z < box.max.z;
}

bool segmentMayHit(const BoundingBox& box, const Vector3& start, const Vector3& end)
{
    return insideHalfOpen(box, start) || insideHalfOpen(box, end) || box.intersectsSegment(start, end);
}

bool rayMayHit(const BoundingBox& box, const Vector3& origin, const Vector3& direction)
{
    float entry = 0.f;
    float exit = 0.f;
    return insideHalfOpen(box, origin) || box.clipLine(origin, direction, entry, exit);
}

PyObject* hitsToScript(std::span<RayHit> hits)
{
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
    PyObject* tuple = PyTuple_New(Py_ssize_t(hits.size()));
    for (size_t i = 0; tuple != nullptr && i < hits.size(); ++i) {
        PyObject* item = hitToScript(hits[i]);
        if (item == nullptr) {
            Py_DECREF(tuple);
            return nullptr;
        }
        PyTuple_SET_ITEM(tuple, Py_ssize_t(i), item);
    }
    return tuple;
}

// Each shape the ray may meet, with its world box brought up to date.
template <class Visit>
void forEachRayShape(WorldCollisionModel& model, const Vector3& origin, const Vector3& direction, Visit visit)
{
    for (size_t i = 0; i < model.activeCount(); ++i) {
        WorldConvexShape& shape = model.shapes()[i];
        shape.updateCache(WorldConvexShape::Box);
        if (rayMayHit(shape.boundingBox, origin, direction) && !visit(shape)) {
            return;
        }
    }
}

} // namespace

PyObject* hitToScript(const RayHit& hit)
{
    // The face id word is a signed 32-bit value, as the material methods take
    // it.
    return Py_BuildValue("(NNNf)", Script::getData(int32_t(hit.material)), Script::getData(hit.point),
                         Script::getData(hit.normal), double(hit.distance));
}

PyObject* collideSegmentNearest(WorldCollisionModel& model, const Vector3& start, const Vector3& end)
{
    RayHit hit;
    if (!model.collideSegment(start, end, hit)) {
        return PyTuple_New(0);
    }
    return hitToScript(hit);
}

PyObject* collideSegmentAll(WorldCollisionModel& model, const Vector3& start, const Vector3& end)
{
    std::array<RayHit, kMaxHits> hits;
    uint32_t count = 0;
    if (segmentMayHit(model.boundingBox(), start, end)) {
        for (size_t i = 0; i < model.activeCount() && count < kMaxHits; ++i) {
            count += model.shapes()[i].collideSegment(start, end, &hits[count], int(std::min(2u, kMaxHits - count)));
        }
    }
    return hitsToScript(std::span(hits.data(), count));
}

PyObject* collideRayNearest(WorldCollisionModel& model, const Vector3& origin, const Vector3& direction)
{
    if (!rayMayHit(model.boundingBox(), origin, direction)) {
        return PyTuple_New(0);
    }
    RayHit best;
    bool found = false;
    forEachRayShape(model, origin, direction, [&](WorldConvexShape& shape) {
        RayHit hit;
        if (shape.collideRay(origin, direction, kNoLimit, &hit, 1) != 0 && (!found || hit.distance < best.distance)) {
            best = hit;
            found = true;
        }
        return true;
    });
    return found ? hitToScript(best) : PyTuple_New(0);
}

PyObject* collideRayAll(WorldCollisionModel& model, const Vector3& origin, const Vector3& direction)
{
    std::array<RayHit, kMaxHits> hits;
    uint32_t count = 0;
    if (rayMayHit(model.boundingBox(), origin, direction)) {
        forEachRayShape(model, origin, direction, [&](WorldConvexShape& shape) {
            count += shape.collideRay(origin, direction, kNoLimit, &hits[count], kMaxHits - count);
            return count < kMaxHits;
        });
    }
    return hitsToScript(std::span(hits.data(), count));
}

bool pointInside(WorldCollisionModel& model, const Vector3& point)
{
    for (size_t i = 0; i < model.activeCount(); ++i) {
        WorldConvexShape& shape = model.shapes()[i];
        shape.updateCache(WorldConvexShape::Vertices | WorldConvexShape::Planes);
        const auto outside = [&point](const Plane& plane) { return dot(plane.normal, point) > plane.d; };
        if (std::none_of(shape.planes.begin(), shape.planes.end(), outside)) {
            return true;
        }
    }
    return false;
}

} // namespace Physics::pyPhysics
