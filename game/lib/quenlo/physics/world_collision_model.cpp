#include "quenlo/physics/world_collision_model.h"

#include <utility>

#include "quenlo/physics/contacts.h"
#include "quenlo/physics/internal/vector_ops.h"
#include "quenlo/physics/terrain_height_map.h"

namespace Physics {

using namespace internal;

bool shapeHasMaterial(const ConvexShape& shape, uint32_t material)
{
    for (const Face& face : shape.faces)
        if (face.material == material)
            return true;
    return false;
}

void WorldCollisionModel::setModel(const CollisionModelPtr& model)
{
    if (model_.get() != model.get())
        model_ = model;
    const size_t count = model_ ? model_->shapes().size() : 0;
    shapes_.resize(count);
    activeEnd_ = count;
    for (size_t i = 0; i < count; ++i) {
        shapes_[i].init(model_->shapes()[i]);
        shapes_[i].worldModel = this;
    }
    if (model_)
        boundingBox_ = model_->boundingBox();
}

void WorldCollisionModel::setTransform(const Matrix& m)
{
    for (WorldConvexShape& shape : shapes_)
        shape.setTransform(m);
    if (!model_)
        return;
    boundingBox_ = model_->boundingBox();
    boundingBox_.transformBy(m);
}

bool WorldCollisionModel::collideSegment(const Vector3& start, const Vector3& end, RayHit& hit)
{
    if (!insideHalfOpen(boundingBox_.min, boundingBox_.max, start) &&
        !insideHalfOpen(boundingBox_.min, boundingBox_.max, end) && !boundingBox_.intersectsSegment(start, end))
        return false;
    float best = kFloatMax;
    RayHit kept;
    for (size_t i = 0; i < activeEnd_; ++i) {
        RayHit candidate;
        if (shapes_[i].collideSegment(start, end, &candidate, 1) && candidate.distance < best) {
            best = candidate.distance;
            kept = candidate;
        }
    }
    if (!(best < kFloatMax))
        return false;
    hit = kept;
    return true;
}

bool WorldCollisionModel::underwaterVolume(float& volume, Vector3& centre)
{
    float total = 0.f;
    Vector3 weighted;
    for (WorldConvexShape& shape : shapes_) {
        float v;
        Vector3 c;
        if (shape.underwaterVolume(v, c)) {
            total += v;
            weighted = weighted + c * v;
        }
    }
    if (!(total > 0.f))
        return false;
    volume = total;
    centre = divide(weighted, total);
    return true;
}

uint32_t WorldCollisionModel::collideTerrain(const TerrainHeightMap& map, const Vector3& origin,
                                             CollisionContact* contacts, uint32_t capacity)
{
    const float sx = map.spacingX();
    const float sz = map.spacingZ();
    const int i0 = nodeIndex((boundingBox_.min.x - origin.x) / sx, -1, map.countX());
    const int j0 = nodeIndex((boundingBox_.min.z - origin.z) / sz, -1, map.countZ());
    const int i1 = nodeIndex((boundingBox_.max.x - origin.x) / sx, 2, map.countX());
    const int j1 = nodeIndex((boundingBox_.max.z - origin.z) / sz, 2, map.countZ());
    bool reachesBox = false;
    for (int i = i0; i < i1 && !reachesBox; ++i)
        for (int j = j0; j < j1 && !reachesBox; ++j)
            reachesBox = map.heightAtNode(i, j) >= boundingBox_.min.y;
    if (!reachesBox)
        return 0;
    uint32_t count = 0;
    for (size_t i = 0; i < activeEnd_; ++i)
        count += Physics::collideTerrain(shapes_[i], map, origin, contacts + count, capacity - count);
    return count;
}

void WorldCollisionModel::deactivateMaterial(uint32_t material)
{
    const auto has = [&](size_t i) { return shapeHasMaterial(*shapes_[i].shape, material); };
    size_t lo = 0;
    size_t hi = activeEnd_;
    for (;;) {
        while (lo < hi && !has(lo))
            ++lo;
        if (lo >= hi) {
            activeEnd_ = hi;
            return;
        }
        size_t q = hi;
        while (q > lo + 1 && has(q - 1))
            --q;
        if (q <= lo + 1) {
            activeEnd_ = lo;
            return;
        }
        std::swap(shapes_[lo], shapes_[q - 1]);
        hi = q - 1;
        ++lo;
    }
}

void WorldCollisionModel::activateMaterial(uint32_t material)
{
    const auto has = [&](size_t i) { return shapeHasMaterial(*shapes_[i].shape, material); };
    size_t lo = activeEnd_;
    size_t hi = shapes_.size();
    for (;;) {
        while (lo < hi && has(lo))
            ++lo;
        if (lo >= hi) {
            activeEnd_ = lo;
            return;
        }
        size_t q = hi;
        while (q > lo + 1 && !has(q - 1))
            --q;
        if (q <= lo + 1) {
            activeEnd_ = lo;
            return;
        }
        std::swap(shapes_[lo], shapes_[q - 1]);
        hi = q - 1;
        ++lo;
    }
}

} // namespace Physics
