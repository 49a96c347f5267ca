#pragma once

#include <cstdint>
#include <vector>

#include "cstdmf/bounding_box.h"
#include "cstdmf/matrix.h"
#include "quenlo/physics/collision_model.h"
#include "quenlo/physics/world_convex_shape.h"

namespace Physics {

class BodyPhysics;
class TerrainHeightMap;
struct CollisionContact;

// What a placed collision geometry answers to its holders.
class BaseWorldCollisionModel {
public:
    virtual ~BaseWorldCollisionModel() = default;
    virtual void setTransform(const Matrix& m) = 0;
    virtual bool collideSegment(const Vector3& start, const Vector3& end, RayHit& hit) = 0;
};

// One collision model placed in the world: a world record per shape, the
// world box, and the range of shapes that take part in collisions (shapes
// switched off by material sit after it). Records point back at this
// object, so it stays where it was built.
class WorldCollisionModel : public BaseWorldCollisionModel {
public:
    WorldCollisionModel() = default;
    WorldCollisionModel(const WorldCollisionModel&) = delete;
    WorldCollisionModel& operator=(const WorldCollisionModel&) = delete;

    void setModel(const CollisionModelPtr& model);
    void setTransform(const Matrix& m) override;
    // The nearest hit of the segment with an active shape; the output is
    // untouched on a miss.
    bool collideSegment(const Vector3& start, const Vector3& end, RayHit& hit) override;
    // Volume and centre under the water plane, over all shapes.
    bool underwaterVolume(float& volume, Vector3& centre);
    uint32_t collideTerrain(const TerrainHeightMap& map, const Vector3& origin, CollisionContact* contacts,
                            uint32_t capacity);
    // Moves the shapes with a face of the material out of, or back into,
    // the active range.
    void deactivateMaterial(uint32_t material);
    void activateMaterial(uint32_t material);

    const CollisionModelPtr& model() const { return model_; }
    const BoundingBox& boundingBox() const { return boundingBox_; }
    std::vector<WorldConvexShape>& shapes() { return shapes_; }
    size_t activeCount() const { return activeEnd_; }

    BodyPhysics* body = nullptr;

private:
    CollisionModelPtr model_;
    std::vector<WorldConvexShape> shapes_;
    BoundingBox boundingBox_{{3.4028235e38f, 3.4028235e38f, 3.4028235e38f},
                             {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f}};
    size_t activeEnd_ = 0;
};

// Whether any face of the shape carries the material word.
bool shapeHasMaterial(const ConvexShape& shape, uint32_t material);

} // namespace Physics
