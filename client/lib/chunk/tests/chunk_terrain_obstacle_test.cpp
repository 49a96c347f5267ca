#include "chunk/chunk_terrain_obstacle.h"

#include "chunk/tests/space_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using chunk_test::RecordingVisitor;

// A block that reports scripted hits at distances along the local segment.
class FakeBlock : public Terrain::BaseTerrainBlock {
public:
    explicit FakeBlock(std::vector<float> hits) : hits_(std::move(hits)) {}
    const BoundingBox& boundingBox() const override { return box_; }
    bool collide(const Vector3&, const Vector3&, Terrain::TerrainCollisionCallback& callback) const override
    {
        for (float d : hits_)
            if (callback.collide({}, d))
                return true;
        return false;
    }
    bool collide(const WorldTriangle&, const Vector3&, Terrain::TerrainCollisionCallback& callback) const override
    {
        return collide(Vector3{}, Vector3{}, callback);
    }

private:
    BoundingBox box_{{0, -10, 0}, {100, 10, 100}};
    std::vector<float> hits_;
};

struct Query {
    explicit Query(int answer) : visitor(answer) { state.near = 10.f, state.far = 30.f; }
    RecordingVisitor visitor;
    CollisionState state{visitor};
};

TEST(ChunkTerrainObstacleTest, HitsAreScaledIntoTheQuerysInterval)
{
    ChunkTerrainObstacle obstacle(new FakeBlock({5.f, 2.f}), Matrix::identity(), nullptr);
    Query all(3);
    EXPECT_FALSE(obstacle.collide(Vector3{0, 0, 0}, Vector3{10, 0, 0}, all.state));
    EXPECT_EQ(all.visitor.hits, (std::vector<float>{20.f, 14.f}));

    // Nearer only: the walk stops after the first hit, as the terrain is
    // asked to stop.
    Query nearer(1);
    EXPECT_FALSE(obstacle.collide(Vector3{0, 0, 0}, Vector3{10, 0, 0}, nearer.state));
    EXPECT_EQ(nearer.visitor.hits, (std::vector<float>{20.f}));
    EXPECT_EQ(nearer.state.dist, 20.f);
}

TEST(ChunkTerrainObstacleTest, AFartherHitIsIgnoredWithoutAskingTheVisitor)
{
    // The prism walk does not stop on a nearer-only answer, so the second,
    // farther hit reaches the range check.
    ChunkTerrainObstacle obstacle(new FakeBlock({2.f, 5.f}), Matrix::identity(), nullptr);
    Query nearer(1);
    WorldTriangle triangle{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, 0};
    EXPECT_FALSE(obstacle.collide(triangle, Vector3{10, 0, 0}, nearer.state));
    EXPECT_EQ(nearer.visitor.hits, (std::vector<float>{14.f}));
    EXPECT_EQ(nearer.state.dist, 14.f);
}

TEST(ChunkTerrainObstacleTest, AnswerZeroStopsTheQuery)
{
    ChunkTerrainObstacle obstacle(new FakeBlock({5.f, 2.f}), Matrix::identity(), nullptr);
    Query stop(0);
    EXPECT_TRUE(obstacle.collide(Vector3{0, 0, 0}, Vector3{10, 0, 0}, stop.state));
    EXPECT_EQ(stop.visitor.hits.size(), 1u);
    Query stopPrism(0);
    EXPECT_TRUE(obstacle.collide(WorldTriangle{}, Vector3{10, 0, 0}, stopPrism.state));
}

TEST(ChunkTerrainObstacleTest, ClipsAgainstTheBlocksBox)
{
    ChunkTerrainObstacle obstacle(new FakeBlock({}), Matrix::identity(), nullptr);
    Vector3 a{-0.5f, 0, 50};
    Vector3 b{200, 0, 50};
    ASSERT_TRUE(obstacle.clipToBox(a, b, 0.5f));
    EXPECT_EQ(a.x, -0.5f);
    EXPECT_FLOAT_EQ(b.x, 100.5f);
    Vector3 onUpper{50, 10.5f, 0};
    Vector3 alongUpper{50, 10.5f, 100};
    EXPECT_FALSE(obstacle.clipToBox(onUpper, alongUpper, 0.5f));
    Vector3 onLower{50, -10.5f, 0};
    Vector3 alongLower{50, -10.5f, 100};
    EXPECT_TRUE(obstacle.clipToBox(onLower, alongLower, 0.5f));
}

} // namespace
