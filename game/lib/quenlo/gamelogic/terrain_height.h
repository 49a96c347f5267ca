#pragma once

// The height of the terrain under a point of a space, for the game script
// module and the navigation maps: a world height, or kNoTerrain where the
// space has no terrain.
//
// What the query reads of a space is the small interface below; the chunk
// spaces implement it over their columns and terrain items.

#include <cstdint>

#include "cstdmf/matrix.h"
#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"
#include "cstdmf/vector3.h"

namespace Terrain {

inline constexpr float kNoTerrain = -100000.f;

// A column's terrain item: where its block lies and the block's height.
class TerrainItem {
public:
    virtual ~TerrainItem() = default;
    // World to block-local (row vectors, translation in the fourth row).
    virtual const Matrix& inverseWorldTransform() const = 0;
    // The block's height at a local (x, z), in its local units.
    virtual float blockHeightAt(float x, float z) const = 0;
};

class TerrainColumn {
public:
    virtual ~TerrainColumn() = default;
    // Null when the column has no terrain.
    virtual const TerrainItem* terrain() const = 0;
};

class TerrainSpace : public SafeReferenceCountBase<StandardDeleter> {
public:
    // The edge of a grid cell, world units.
    virtual float gridSize() const = 0;
    // The column of a cell without creating it; null when there is none.
    virtual const TerrainColumn* column(int32_t x, int32_t z) const = 0;
};

using TerrainSpacePtr = SmartPointer<TerrainSpace>;

// The grid cell of a coordinate: floor(v / size) as a 32-bit integer, the
// smallest one when the product leaves the 32-bit range (or is not a number).
int32_t gridCell(float value, float inverseSize);

// Takes its own reference to the space and releases it on every path.
float heightAtPos(const Vector3& position, TerrainSpacePtr space);

} // namespace Terrain
