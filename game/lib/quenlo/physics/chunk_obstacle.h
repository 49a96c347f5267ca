#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "cstdmf/bounding_box.h"
#include "cstdmf/vector3.h"

namespace Physics {

class TerrainHeightMap;
class WorldCollisionModel;

// A static obstacle of a space as the contact search sees it. The chunk
// obstacles derive from the two kinds below.
class ChunkObstacle {
public:
    enum class Kind { Collision, Terrain, Other };

    virtual ~ChunkObstacle() = default;
    virtual Kind kind() const { return Kind::Other; }

    // Stamped per query so that a query can tell obstacles it has met; the
    // contact search bumps it from its worker while the main thread's own
    // queries run, hence atomic.
    static std::atomic<uint32_t> s_nextMark;
};

// Collision geometry placed in the world.
class ChunkCollisionObstacle : public ChunkObstacle {
public:
    Kind kind() const override { return Kind::Collision; }
    virtual WorldCollisionModel& worldModel() = 0;
    virtual const BoundingBox& worldBox() const = 0;
};

// A terrain cell: its height map and where the map's origin lies.
class ChunkTerrainObstacle : public ChunkObstacle {
public:
    Kind kind() const override { return Kind::Terrain; }
    virtual const TerrainHeightMap& heightMap() const = 0;
    virtual Vector3 origin() const = 0;
};

// The obstacles of one column, filed in a quad tree over its area; the
// finest level has 2^depth x 2^depth cells.
struct ObstacleQuadTree {
    struct Node {
        // Low x/low z, high x/low z, low x/high z, high x/high z.
        const Node* children[4] = {nullptr, nullptr, nullptr, nullptr};
        std::vector<ChunkObstacle*> obstacles;
    };

    const Node* root = nullptr;
    float originX = 0.f;
    float originZ = 0.f;
    int32_t depth = 0;
    float size = 0.f;
};

} // namespace Physics
