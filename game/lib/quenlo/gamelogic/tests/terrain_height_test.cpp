#include "quenlo/gamelogic/terrain_height.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace Terrain {
namespace {

// A terrain block whose height is its local x plus twice its local z.
class FakeTerrain : public TerrainItem {
public:
    explicit FakeTerrain(const Matrix& inverse) : inverse_(inverse) {}
    const Matrix& inverseWorldTransform() const override { return inverse_; }
    float blockHeightAt(float x, float z) const override { return x + 2.f * z; }

private:
    Matrix inverse_;
};

class FakeColumn : public TerrainColumn {
public:
    const TerrainItem* terrain() const override { return item; }
    const TerrainItem* item = nullptr;
};

class FakeSpace : public TerrainSpace {
public:
    explicit FakeSpace(bool* destroyed) : destroyed_(destroyed) {}
    ~FakeSpace() override { *destroyed_ = true; }
    float gridSize() const override { return 100.f; }
    const TerrainColumn* column(int32_t x, int32_t z) const override
    {
        lookups.emplace_back(x, z);
        const auto it = columns.find({x, z});
        return it == columns.end() ? nullptr : &it->second;
    }

    std::map<std::pair<int32_t, int32_t>, FakeColumn> columns;
    mutable std::vector<std::pair<int32_t, int32_t>> lookups;

private:
    bool* destroyed_;
};

TEST(TerrainHeight, CellsOfCoordinates)
{
    const struct {
        float value;
        int32_t cell;
    } cases[] = {
        {0.f, 0},
        {100.f, 1},
        {99.9f, 0},
        {-50.f, -1},
        {-100.f, -1},
        {-100.5f, -2},
        {3e11f, std::numeric_limits<int32_t>::min()},
        {-3e11f, std::numeric_limits<int32_t>::min()},
        {std::nanf(""), std::numeric_limits<int32_t>::min()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gridCell(c.value, 0.01f), c.cell) << c.value;
    }
}

TEST(TerrainHeight, HeightOfTheBlockUnderThePoint)
{
    bool destroyed = false;
    FakeSpace* space = new FakeSpace(&destroyed);
    TerrainSpacePtr held(space);
    // The block lies at (-100, 7, 0): its inverse moves points by (100, -7, 0).
    Matrix inverse = Matrix::identity();
    inverse.m[3][0] = 100.f;
    inverse.m[3][1] = -7.f;
    FakeTerrain terrain(inverse);
    space->columns[{-1, 0}].item = &terrain;
    space->columns[{0, 0}];

    // -0.5 x the grid size lies in cell -1.
    EXPECT_FLOAT_EQ(heightAtPos({-50.f, 0.f, 10.f}, held), 50.f + 20.f + 7.f);
    EXPECT_EQ(space->lookups.back(), std::make_pair(-1, 0));
    // A column without terrain, and no column at all.
    EXPECT_EQ(heightAtPos({50.f, 0.f, 10.f}, held), kNoTerrain);
    EXPECT_EQ(heightAtPos({50.f, 0.f, 150.f}, held), kNoTerrain);
    EXPECT_EQ(space->lookups.back(), std::make_pair(0, 1));

    // The reference passed in is released on every path: only ours is left.
    EXPECT_EQ(space->refCount(), 1);
    heightAtPos({50.f, 0.f, 150.f}, std::move(held));
    EXPECT_TRUE(destroyed);
}

} // namespace
} // namespace Terrain
