#include "quenlo/physics/chunk_utils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "cstdmf/tests/scoped_capture.h"
#include "fake_space.h"

namespace {

using Physics::ObstacleQuadTree;
using PhysicsTest::FakeSpace;
using Lookups = std::vector<std::pair<int32_t, int32_t>>;

struct Listing : ChunkUtils::ObstacleCollector {
    void add(Physics::ChunkObstacle* o) override { seen.push_back(o); }
    std::vector<Physics::ChunkObstacle*> seen;
};

BoundingBox box(float x0, float z0, float x1, float z1)
{
    return {{x0, -1, z0}, {x1, 1, z1}};
}

TEST(FindObstaclesTest, CutsAtTheLastColumnLines)
{
    const struct {
        BoundingBox box;
        Lookups lookups;
    } cases[] = {
        {box(10, 10, 20, 20), {{0, 0}}},
        {box(90, 90, 110, 110), {{0, 0}, {1, 1}, {0, 1}, {1, 0}}},
        {box(10, -20, 20, 20), {{0, -1}, {0, 0}}},
        {box(-20, 10, 20, 20), {{-1, 0}, {0, 0}}},
        // Across three columns the middle one is never looked up.
        {box(50, 10, 250, 20), {{0, 0}, {2, 0}}},
    };
    for (const auto& c : cases) {
        FakeSpace space(100.f);
        Listing listing;
        ChunkUtils::findObstacles(c.box, space, listing);
        EXPECT_EQ(space.lookups, c.lookups) << c.box.min.x << " " << c.box.min.z;
    }
}

TEST(FindObstaclesTest, FarAndNonNumericBoxesSelectSaturatedColumns)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        BoundingBox box;
        Lookups lookups;
    } cases[] = {
        {box(nan, nan, nan, nan), {{INT32_MIN, INT32_MIN}}},
        {box(1e30f, -1e30f, 2e30f, -1e30f), {{INT32_MAX, INT32_MIN}}},
    };
    for (const auto& c : cases) {
        FakeSpace space(100.f);
        Listing listing;
        ChunkUtils::findObstacles(c.box, space, listing);
        EXPECT_EQ(space.lookups, c.lookups) << c.box.min.x << " " << c.box.min.z;
    }
}

TEST(FindObstaclesTest, MissingColumnIsLoggedAndTheRestSearched)
{
    FakeSpace space(100.f);
    Physics::ChunkObstacle obstacle;
    ObstacleQuadTree::Node root;
    root.obstacles = {&obstacle};
    space.columns[{1, 1}] = ObstacleQuadTree{&root, 100, 100, 0, 100};

    Logging::testing::ScopedCapture capture;
    Listing listing;
    const uint32_t mark = Physics::ChunkObstacle::s_nextMark.load();
    ChunkUtils::findObstacles(box(90, 90, 110, 110), space, listing);
    EXPECT_EQ(Physics::ChunkObstacle::s_nextMark.load(), mark + 1);
    EXPECT_EQ(listing.seen, std::vector<Physics::ChunkObstacle*>{&obstacle});
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].text,
              "ChunkUtils::findObstacles: can't select a column by point (90.000000 -1.000000 90.000000) \n");
    EXPECT_EQ(records[0].level, Logging::Level::Debug);
    EXPECT_EQ(records[0].category, "Other");
}

TEST(FindObstaclesTest, TreeWalkVisitsTheCellsTheBoxReaches)
{
    // Depth 2 over 0..100: cells of 25. Each leaf holds its own obstacle;
    // one obstacle sits in two leaves.
    Physics::ChunkObstacle rootObstacle, shared, leaves[4];
    ObstacleQuadTree::Node root, mid[4], leaf[4];
    root.obstacles = {&rootObstacle};
    for (int i = 0; i < 4; ++i) {
        root.children[i] = &mid[i];
        leaf[i].obstacles = {&leaves[i]};
    }
    // mid[0] covers x 0..50, z 0..50; its children are the four 25-cells.
    for (int i = 0; i < 4; ++i)
        mid[0].children[i] = &leaf[i];
    leaf[1].obstacles.push_back(&shared);
    leaf[3].obstacles.push_back(&shared);
    ObstacleQuadTree tree{&root, 0, 0, 2, 100};

    const struct {
        BoundingBox box;
        std::vector<Physics::ChunkObstacle*> seen;
    } cases[] = {
        {box(1, 1, 2, 2), {&rootObstacle, &leaves[0]}},
        // The whole low-x/low-z quarter, popped last pushed first.
        {box(1, 1, 40, 40), {&rootObstacle, &leaves[3], &shared, &leaves[1], &shared, &leaves[0], &leaves[2]}},
        // Left of the origin: the leftmost cells.
        {box(-50, 1, -10, 2), {&rootObstacle, &leaves[0]}},
        {box(30, 1, 40, 2), {&rootObstacle, &leaves[1], &shared}},
    };
    for (const auto& c : cases) {
        Listing listing;
        ChunkUtils::queryTree(c.box, tree, listing);
        EXPECT_EQ(listing.seen, c.seen) << c.box.min.x << " " << c.box.max.x;
    }

    ChunkUtils::FixedObstacleCollector fixed;
    ChunkUtils::queryTree(box(1, 1, 40, 40), tree, fixed);
    EXPECT_EQ(fixed.count, 6u); // the shared obstacle once
}

TEST(FindObstaclesTest, FixedCollectorStopsAtItsCapacity)
{
    std::vector<Physics::ChunkObstacle> many(1100);
    ChunkUtils::FixedObstacleCollector fixed;
    for (auto& o : many)
        fixed.add(&o);
    EXPECT_EQ(fixed.count, 1024u);
    EXPECT_EQ(fixed.obstacles[1023], &many[1023]);
}

} // namespace
