#pragma once

#include "chunk/chunk_obstacle.h"
#include "cstdmf/bounding_box.h"
#include "cstdmf/reference_count.h"
#include "cstdmf/vector3.h"

namespace Terrain {

// Hears the triangles a terrain query hits; true stops the terrain's walk.
class TerrainCollisionCallback {
public:
    virtual ~TerrainCollisionCallback() = default;
    // dist is measured along the query's own segment or sweep.
    virtual bool collide(const WorldTriangle& triangle, float dist) = 0;
};

// The height data of one terrain cell as collision needs it; made by the
// terrain system.
class BaseTerrainBlock : public SafeReferenceCountBase<StandardDeleter> {
public:
    virtual const BoundingBox& boundingBox() const = 0;
    // Walks the triangles the local segment start..end hits; true when the
    // callback stopped it.
    virtual bool collide(const Vector3& start, const Vector3& end, TerrainCollisionCallback& callback) const = 0;
    // The same for a triangle swept to end.
    virtual bool collide(const WorldTriangle& triangle, const Vector3& end,
                         TerrainCollisionCallback& callback) const = 0;
};

} // namespace Terrain
