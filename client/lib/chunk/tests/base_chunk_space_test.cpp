#include "chunk/base_chunk_space.h"

#include "chunk/tests/space_fixture.h"
#include "cstdmf/tests/app_log_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using chunk_test::BoxObstacle;
using chunk_test::GridSpace;
using chunk_test::RecordingVisitor;

class Item : public ChunkItem {};

TEST(BaseChunkSpaceTest, GridOfColumnsFollowsTheMappingsCells)
{
    GridSpace grid;
    BaseChunkSpace& space = *grid.space;
    EXPECT_EQ(space.columns().size(), 12u);
    EXPECT_EQ(space.gridWidth(), 4);
    EXPECT_EQ(space.gridOffset(), 2);
    EXPECT_EQ(space.bounds().min, Vector3(-200, -10000, 0));
    EXPECT_EQ(space.bounds().max, Vector3(200, 10000, 300));
    const Column& corner = space.columns().back();
    EXPECT_EQ(corner.x, 1);
    EXPECT_EQ(corner.z, 2);
    EXPECT_EQ(corner.originX, 100.f);
    EXPECT_EQ(corner.originZ, 200.f);

    Chunk* chunk = space.createChunk(-2, 2);
    EXPECT_EQ(space.chunkAtPoint({-150, 0, 250}), chunk);
    EXPECT_EQ(space.chunkAtPoint({-200, 0, 250}), chunk) << "an exact edge floors into cell -2";
    EXPECT_EQ(space.chunkAtPoint({-200.5f, 0, 250}), nullptr) << "outside the grid in x";
    EXPECT_EQ(space.chunkAtPoint({-150, 0, 350}), nullptr) << "outside the grid in z";

    // Cells outside the dense grid live in the outer columns.
    EXPECT_EQ(space.column(5, 5, false), nullptr);
    Column* outer = space.column(5, 5, true);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(space.column(5, 5, false), outer);
    EXPECT_EQ(space.column(-2, 2, false), &space.columns()[8]);

    space.clear();
    EXPECT_TRUE(space.columns().empty());
    EXPECT_TRUE(space.chunks().empty());
    EXPECT_EQ(space.column(5, 5, false), nullptr);
    EXPECT_EQ(space.gridWidth(), 1);
    EXPECT_EQ(space.mapping(), nullptr);
    EXPECT_EQ(space.chunkSize(), 100.f);
}

TEST(BaseChunkSpaceTest, GridBoundsNarrowButNeverGrow)
{
    GridSpace grid;
    // Move the grid to start at x 0: cells 0..1, z 0..2.
    grid.space->clear();
    grid.space->setMappingGrid(new GeometryMapping(grid.space.get(), Matrix::identity(), "g", {0, 1, 0, 2}));
    BaseChunkSpace& space = *grid.space;
    const BoundingBox full{{0, -10000, 0}, {200, 10000, 300}};
    OVTest::AppLogCapture log;

    space.setGridBounds({{-0.001f, 0, 0}, {100, 10, 100}});
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].text, "Attempted to set bounds larger then original bounds\n");
    EXPECT_EQ(space.bounds().max, full.max);

    const BoundingBox narrow{{-0.0000001f, 0, 0}, {100, 10, 100}};
    space.setGridBounds(narrow);
    EXPECT_EQ(space.bounds().min, narrow.min);
    EXPECT_EQ(space.bounds().max, narrow.max);

    for (const BoundingBox& reset :
         {BoundingBox{{10, 5, 10}, {20, 5, 20}}, BoundingBox{{3.4028235e38f, 3.4028235e38f, 3.4028235e38f},
                                                             {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f}}}) {
        space.setGridBounds(narrow);
        space.setGridBounds(reset);
        EXPECT_EQ(space.bounds().min, full.min);
        EXPECT_EQ(space.bounds().max, full.max);
    }
    EXPECT_EQ(log.records().size(), 1u);
}

TEST(BaseChunkSpaceTest, ObstaclesAreFiledInTheQuadNodesTheyCover)
{
    Column column(0, 0, 100.f);
    BoxObstacle whole({{-10, 0, -10}, {110, 1, 110}}, nullptr);
    BoxObstacle outside({{-50, 0, 0}, {-10, 1, 50}}, nullptr);
    BoxObstacle leaf({{1, 0, 1}, {2, 1, 2}}, nullptr);
    column.addObstacle(whole);
    column.addObstacle(outside);
    column.addObstacle(leaf);
    ASSERT_EQ(column.obstacles.obstacles.size(), 1u);
    EXPECT_EQ(column.obstacles.obstacles[0], &whole);
    // The small box sits in the lowest leaf: five levels down child 0.
    const ObstacleQuadNode* node = &column.obstacles;
    for (int level = 0; level < 5; ++level) {
        ASSERT_NE(node->children[0], nullptr);
        node = node->children[0].get();
    }
    ASSERT_EQ(node->obstacles.size(), 1u);
    EXPECT_EQ(node->obstacles[0], &leaf);

    column.removeObstacle(whole);
    column.removeObstacle(leaf);
    EXPECT_TRUE(column.obstacles.obstacles.empty());
    EXPECT_TRUE(node->obstacles.empty());
}

// A grid space with items in a bound chunk and obstacles written here.
struct CollisionScene : GridSpace {
    CollisionScene()
    {
        chunk = space->createChunk(0, 0);
        item = new Item;
        item->toss(chunk);
    }
    BoxObstacle& add(const BoundingBox& box)
    {
        obstacles.push_back(std::make_unique<BoxObstacle>(box, item.get()));
        BoxObstacle& o = *obstacles.back();
        for (int z = 0; z <= 2; ++z)
            for (int x = -2; x <= 1; ++x)
                space->column(x, z, false)->addObstacle(o);
        return o;
    }
    ~CollisionScene()
    {
        for (const auto& o : obstacles)
            for (int z = 0; z <= 2; ++z)
                for (int x = -2; x <= 1; ++x)
                    space->column(x, z, false)->removeObstacle(*o);
        item->toss(nullptr);
    }
    float collide(const Vector3& a, const Vector3& b, CollisionCallback& v) { return space->collide(100.f, a, b, v); }

    Chunk* chunk;
    SmartPointer<Item> item;
    std::vector<std::unique_ptr<BoxObstacle>> obstacles;
};

TEST(BaseChunkSpaceTest, SegmentMissingEveryObstacleReturnsMinusOne)
{
    CollisionScene scene;
    scene.add({{10, 0, 10}, {20, 10, 20}});
    RecordingVisitor visitor(3);
    EXPECT_EQ(scene.collide({-190, 5, 150}, {190, 5, 150}, visitor), -1.f);
    EXPECT_TRUE(visitor.hits.empty());
}

TEST(BaseChunkSpaceTest, AnObstacleInTwoColumnsIsTestedOncePerQuery)
{
    CollisionScene scene;
    BoxObstacle& wide = scene.add({{-150, 0, 40}, {50, 10, 60}});
    RecordingVisitor visitor(3);
    const float d = scene.collide({-190, 5, 50}, {90, 5, 50}, visitor);
    EXPECT_EQ(wide.tests, 1);
    EXPECT_NEAR(d, 40.f - 0.01f, 1e-3f);
    scene.collide({-190, 5, 50}, {90, 5, 50}, visitor);
    EXPECT_EQ(wide.tests, 2) << "a new query tests it again";
}

TEST(BaseChunkSpaceTest, VisitorAnswersSteerTheQuery)
{
    struct Case {
        int answer;
        int nearTests;
        int farTests;
        float dist;
    };
    // Segment along x at z 50 from -190 to 190: the near box is in cell -2,
    // the far one in cell 1.
    for (const Case& c : {Case{0, 1, 0, 29.99f}, Case{1, 1, 0, 29.99f}, Case{3, 1, 1, 339.99f}}) {
        CollisionScene scene;
        BoxObstacle& near = scene.add({{-160, 0, 40}, {-150, 10, 60}});
        BoxObstacle& far = scene.add({{150, 0, 40}, {160, 10, 60}});
        RecordingVisitor visitor(c.answer);
        const float d = scene.collide({-190, 5, 50}, {190, 5, 50}, visitor);
        EXPECT_EQ(near.tests, c.nearTests) << c.answer;
        EXPECT_EQ(far.tests, c.farTests) << c.answer;
        EXPECT_NEAR(d, c.dist, 1e-3f) << c.answer;
    }
}

TEST(BaseChunkSpaceTest, NearerOnlyIgnoresFartherObstaclesInTheSameCell)
{
    CollisionScene scene;
    scene.add({{-180, 0, 40}, {-170, 10, 60}});
    BoxObstacle& farther = scene.add({{-130, 0, 40}, {-120, 10, 60}});
    RecordingVisitor visitor(1);
    scene.collide({-190, 5, 50}, {190, 5, 50}, visitor);
    EXPECT_EQ(visitor.hits.size(), 1u);
    EXPECT_EQ(farther.tests, 0) << "its clipped start lies beyond the nearest hit";
}

TEST(BaseChunkSpaceTest, ObstaclesOfItemsOutsideChunksOrUnwantedAreSkipped)
{
    CollisionScene scene;
    BoxObstacle& box = scene.add({{-160, 0, 40}, {-150, 10, 60}});
    struct Picky : RecordingVisitor {
        Picky() : RecordingVisitor(3) {}
        bool wants(const ChunkObstacle&) const override { return false; }
    } picky;
    EXPECT_EQ(scene.collide({-190, 5, 50}, {190, 5, 50}, picky), -1.f);
    scene.item->toss(nullptr);
    RecordingVisitor all(3);
    EXPECT_EQ(scene.collide({-190, 5, 50}, {190, 5, 50}, all), -1.f);
    EXPECT_EQ(box.tests, 0);
    scene.item->toss(scene.chunk);
}

TEST(BaseChunkSpaceTest, WalkPutsExactNegativeEdgesInTheCellBelow)
{
    // A query starting at x = -200 runs in cell -3 first: with a column
    // made there, its obstacle is found although the dense grid ends at -2.
    CollisionScene scene;
    BoxObstacle box({{-205, 0, 40}, {-195, 10, 60}}, scene.item.get());
    scene.space->column(-3, 0, true)->addObstacle(box);
    RecordingVisitor visitor(3);
    const float d = scene.collide({-200, 5, 50}, {-250, 5, 50}, visitor);
    EXPECT_EQ(box.tests, 1);
    EXPECT_NEAR(d, 0.f, 1e-3f);
    scene.space->column(-3, 0, false)->removeObstacle(box);
}

TEST(BaseChunkSpaceTest, FinishLoadingBindsChunksAndTossesTheirItems)
{
    GridSpace grid;
    Chunk* chunk = grid.space->createChunk(1, 2);
    SmartPointer<Item> item(new Item);
    chunk->addStaticItem(item);
    EXPECT_EQ(item->chunk(), nullptr);
    grid.space->BaseChunkSpace::finishLoading();
    EXPECT_TRUE(chunk->isBound());
    EXPECT_EQ(item->chunk(), chunk);
    SmartPointer<Item> late(new Item);
    chunk->addStaticItem(late);
    EXPECT_EQ(late->chunk(), chunk) << "a bound chunk tosses new items in at once";
    grid.space->clear();
    EXPECT_EQ(item->chunk(), nullptr) << "destroying a bound chunk tosses its items out";
}

TEST(BaseChunkSpaceTest, ACondemnedMappingBindsNothing)
{
    GridSpace grid;
    Chunk* chunk = grid.space->createChunk(0, 0);
    grid.space->mapping()->condemn();
    grid.space->BaseChunkSpace::finishLoading();
    EXPECT_FALSE(chunk->isBound());
}

TEST(ClipSegmentToBoxTest, ParallelAxisCountsTheLowerFaceInAndTheUpperFaceOut)
{
    const BoundingBox box{{0, 0, 0}, {10, 10, 10}};
    Vector3 a{-0.01f, 5, -5};
    Vector3 b{-0.01f, 5, 15};
    EXPECT_TRUE(clipSegmentToBox(box, a, b, 0.01f));
    EXPECT_NEAR(a.z, -0.01f, 1e-5f);
    EXPECT_NEAR(b.z, 10.01f, 1e-5f);
    Vector3 c{10.01f, 5, -5};
    Vector3 d{10.01f, 5, 15};
    EXPECT_FALSE(clipSegmentToBox(box, c, d, 0.01f));
    EXPECT_EQ(c.x, 10.01f);
    Vector3 e{20, 5, 5};
    Vector3 f{30, 5, 5};
    EXPECT_FALSE(clipSegmentToBox(box, e, f, 0.f));
}

} // namespace
