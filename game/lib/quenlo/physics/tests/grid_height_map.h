#pragma once

#include <cmath>
#include <functional>
#include <set>
#include <utility>

#include "quenlo/physics/terrain_height_map.h"

namespace PhysicsTest {

// A height map over a grid of nodes from a height function; it records
// every node it is asked for, so tests see reads outside the map.
class GridHeightMap : public Physics::TerrainHeightMap {
public:
    GridHeightMap(int countX, int countZ, float spacing, std::function<float(float, float)> height)
        : countX_(countX), countZ_(countZ), spacing_(spacing), height_(std::move(height))
    {
    }

    float spacingX() const override { return spacing_; }
    float spacingZ() const override { return spacing_; }
    int countX() const override { return countX_; }
    int countZ() const override { return countZ_; }
    int offsetX() const override { return 0; }
    int offsetZ() const override { return 0; }
    float heightAtNode(int x, int z) const override
    {
        if (x < 0 || z < 0 || x >= countX_ || z >= countZ_)
            ++outsideReads;
        return height_(float(x) * spacing_, float(z) * spacing_);
    }
    float heightAt(float x, float z) const override { return height_(x, z); }
    Vector3 normalAtNode(int, int) const override { return {0, 1, 0}; }

    mutable int outsideReads = 0;

private:
    int countX_;
    int countZ_;
    float spacing_;
    std::function<float(float, float)> height_;
};

inline std::function<float(float, float)> flat(float level)
{
    return [level](float, float) { return level; };
}

} // namespace PhysicsTest
