#include "quenlo/gamelogic/terrain_height.h"

#include <limits>

#include "cstdmf/matrix_math.h"

namespace Terrain {

int32_t gridCell(float value, float inverseSize)
{
    const float product = value * inverseSize;
    // The conversion is only defined inside the 32-bit range.
    if (!(product >= -2147483648.f && product < 2147483648.f)) {
        return std::numeric_limits<int32_t>::min();
    }
    int32_t cell = int32_t(product);
    if (product < 0.f && float(cell) != product) {
        --cell;
    }
    return cell;
}

float heightAtPos(const Vector3& position, TerrainSpacePtr space)
{
    const TerrainSpacePtr held = std::move(space);
    const float inverseSize = 1.f / held->gridSize();
    const TerrainColumn* column = held->column(gridCell(position.x, inverseSize), gridCell(position.z, inverseSize));
    if (column == nullptr) {
        return kNoTerrain;
    }
    const TerrainItem* item = column->terrain();
    if (item == nullptr) {
        return kNoTerrain;
    }
    const Matrix& inverse = item->inverseWorldTransform();
    const Vector4 local = transformPoint(position, inverse);
    const float x = local.x / local.w;
    const float z = local.z / local.w;
    return item->blockHeightAt(x, z) - inverse.m[3][1];
}

} // namespace Terrain
