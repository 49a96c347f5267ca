#pragma once

#include "chunk/chunk_obstacle.h"
#include "chunk/terrain_block.h"
#include "cstdmf/smart_pointer.h"

// The obstacle of a terrain item: queries are clipped to the block's box
// and its triangle hits reach the query's visitor at query distances.
class ChunkTerrainObstacle : public ChunkObstacle {
public:
    ChunkTerrainObstacle(const SmartPointer<Terrain::BaseTerrainBlock>& block, const Matrix& transform,
                         ChunkItem* item);

    bool collide(const WorldTriangle& triangle, const Vector3& end, CollisionState& state) const override;
    bool collide(const Vector3& start, const Vector3& end, CollisionState& state) const override;
    bool clipToBox(Vector3& start, Vector3& end, float margin) const override;

    const Terrain::BaseTerrainBlock& block() const { return *block_; }

private:
    SmartPointer<Terrain::BaseTerrainBlock> block_;
};
