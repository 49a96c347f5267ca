#pragma once

#include <cstdint>

#include "cstdmf/bounding_box.h"
#include "quenlo/physics/chunk_obstacle.h"
#include "quenlo/physics/physics_space.h"

namespace ChunkUtils {

class ObstacleCollector {
public:
    virtual ~ObstacleCollector() = default;
    virtual void add(Physics::ChunkObstacle* obstacle) = 0;
};

// Keeps each obstacle once, and at most 1024 of them.
class FixedObstacleCollector : public ObstacleCollector {
public:
    static constexpr uint32_t kCapacity = 1024;

    void add(Physics::ChunkObstacle* obstacle) override;

    Physics::ChunkObstacle* obstacles[kCapacity];
    uint32_t count = 0;
};

// Hands every obstacle filed where the world box lies to the collector.
// The box is cut only at its last column line along x and along z, so the
// columns between are looked up only where a piece starts in them.
void findObstacles(const BoundingBox& box, const Physics::PhysicsSpace& space, ObstacleCollector& collector);

// The walk over one column's tree for a piece of the box.
void queryTree(const BoundingBox& piece, const Physics::ObstacleQuadTree& tree, ObstacleCollector& collector);

} // namespace ChunkUtils
