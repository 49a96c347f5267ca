#pragma once

#include "cstdmf/vector3.h"

namespace Physics {

// What terrain contacts read of a terrain height map. Nodes lie at
// (i * spacingX, height, j * spacingZ) relative to the map's world origin;
// heights are asked for nodes 0 .. count - 1 only. The terrain obstacles of
// a space implement it over their compiled height maps.
class TerrainHeightMap {
public:
    virtual ~TerrainHeightMap() = default;

    virtual float spacingX() const = 0;
    virtual float spacingZ() const = 0;
    virtual int countX() const = 0;
    virtual int countZ() const = 0;
    // Index offset of the first visible node, added to node indices when the
    // normal is asked for.
    virtual int offsetX() const = 0;
    virtual int offsetZ() const = 0;
    virtual float heightAtNode(int x, int z) const = 0;
    // Interpolated height at a map-local point.
    virtual float heightAt(float x, float z) const = 0;
    virtual Vector3 normalAtNode(int x, int z) const = 0;
};

} // namespace Physics
