#include "chunk/chunk_terrain_obstacle.h"

#include "cstdmf/vector_math.h"

namespace {

// Turns a distance along the terrain's segment into the query's distance
// and offers the hit to the visitor. False when the hit lies outside the
// range the visitor still wants; answer holds the visitor's reply.
bool offer(CollisionState& state, const ChunkObstacle& obstacle, const WorldTriangle& triangle, float d, float length,
           int& answer)
{
    const float x = length > 0.f ? d / length * (state.far - state.near) + state.near : state.near;
    if (state.ignores(x))
        return false;
    state.dist = x;
    answer = state.visitor.visit(obstacle, triangle, x);
    return true;
}

class RayCallback : public Terrain::TerrainCollisionCallback {
public:
    RayCallback(CollisionState& state, const ChunkObstacle& obstacle, float length)
        : state_(state), obstacle_(obstacle), length_(length)
    {
    }
    bool collide(const WorldTriangle& triangle, float d) override
    {
        int answer = 0;
        if (!offer(state_, obstacle_, triangle, d, length_, answer))
            return false;
        if (!state_.takeAnswer(answer)) {
            stop = true;
            return true;
        }
        return state_.keepNearerOnly;
    }
    bool stop = false;

private:
    CollisionState& state_;
    const ChunkObstacle& obstacle_;
    float length_;
};

class PrismCallback : public Terrain::TerrainCollisionCallback {
public:
    PrismCallback(CollisionState& state, const ChunkObstacle& obstacle, float length)
        : state_(state), obstacle_(obstacle), length_(length)
    {
    }
    bool collide(const WorldTriangle& triangle, float d) override
    {
        int answer = 0;
        if (!offer(state_, obstacle_, triangle, d, length_, answer))
            return false;
        return !state_.takeAnswer(answer);
    }

private:
    CollisionState& state_;
    const ChunkObstacle& obstacle_;
    float length_;
};

} // namespace

ChunkTerrainObstacle::ChunkTerrainObstacle(const SmartPointer<Terrain::BaseTerrainBlock>& block,
                                           const Matrix& transform, ChunkItem* item)
    : ChunkObstacle(transform, &block->boundingBox(), item), block_(block)
{
}

bool ChunkTerrainObstacle::clipToBox(Vector3& start, Vector3& end, float margin) const
{
    return clipSegmentToBox(block_->boundingBox(), start, end, margin);
}

bool ChunkTerrainObstacle::collide(const Vector3& start, const Vector3& end, CollisionState& state) const
{
    RayCallback callback(state, *this, length(end - start));
    block_->collide(start, end, callback);
    return callback.stop;
}

bool ChunkTerrainObstacle::collide(const WorldTriangle& triangle, const Vector3& end, CollisionState& state) const
{
    PrismCallback callback(state, *this, length(end - triangle.v[0]));
    return block_->collide(triangle, end, callback);
}
