#include "quenlo/physics/world_collision_model.h"

#include <gtest/gtest.h>

#include "grid_height_map.h"
#include "quenlo/physics/contacts.h"
#include "test_models.h"

namespace {

using namespace PhysicsTest;
using Physics::RayHit;
using Physics::WorldCollisionModel;

ShapeSpec withMaterial(ShapeSpec s, uint32_t material)
{
    s.faces[2].material = material;
    return s;
}

// Four cubes along x: a(m), b, c(m), d.
Physics::CollisionModelPtr fourCubes(uint32_t m)
{
    return model(
        {withMaterial(cubeAt(0, 0, 0), m), cubeAt(2, 0, 0), withMaterial(cubeAt(4, 0, 0), m), cubeAt(6, 0, 0)});
}

TEST(WorldCollisionModelTest, MaterialsPartitionTheActiveRange)
{
    auto cubes = fourCubes(5);
    ASSERT_TRUE(cubes);
    WorldCollisionModel world;
    world.setModel(cubes);
    ASSERT_EQ(world.activeCount(), 4u);
    const auto* shapes = cubes->shapes().data();
    world.deactivateMaterial(5);
    ASSERT_EQ(world.activeCount(), 2u);
    EXPECT_EQ(world.shapes()[0].shape, &shapes[3]); // d
    EXPECT_EQ(world.shapes()[1].shape, &shapes[1]); // b
    EXPECT_EQ(world.shapes()[2].shape, &shapes[2]); // c
    EXPECT_EQ(world.shapes()[3].shape, &shapes[0]); // a
    for (auto& shape : world.shapes())
        EXPECT_EQ(shape.worldModel, &world);

    // A material no active shape has leaves the range as it was.
    world.deactivateMaterial(99);
    EXPECT_EQ(world.activeCount(), 2u);

    // Switched-off shapes are missed by segments but still float.
    RayHit hit;
    EXPECT_FALSE(world.collideSegment({4.5f, 0.5f, -1}, {4.5f, 0.5f, 2}, hit));
    world.setTransform(translation(0, -0.5f, 0));
    float volume = 0;
    Vector3 centre;
    ASSERT_TRUE(world.underwaterVolume(volume, centre));
    EXPECT_NEAR(volume, 2.f, 1e-5f);
    EXPECT_NEAR(centre.y, -0.25f, 1e-6f);

    world.activateMaterial(5);
    EXPECT_EQ(world.activeCount(), 4u);
    ASSERT_TRUE(world.collideSegment({4.5f, 0, -1}, {4.5f, 0, 2}, hit));
    EXPECT_FLOAT_EQ(hit.distance, 1);
}

TEST(WorldCollisionModelTest, SegmentKeepsTheNearestHit)
{
    WorldCollisionModel world;
    world.setModel(model({cubeAt(4, 0, 0), cubeAt(0, 0, 0), cubeAt(2, 0, 0)}));
    RayHit hit;
    ASSERT_TRUE(world.collideSegment({-1, 0.5f, 0.5f}, {10, 0.5f, 0.5f}, hit));
    EXPECT_FLOAT_EQ(hit.distance, 1);
    EXPECT_EQ(hit.normal, Vector3(-1, 0, 0));
    // Starting inside the middle cube: its leaving hit is the nearest.
    ASSERT_TRUE(world.collideSegment({2.5f, 0.5f, 0.5f}, {10, 0.5f, 0.5f}, hit));
    EXPECT_FLOAT_EQ(hit.distance, 0.5f);
    // A miss leaves the output as it was.
    hit.distance = 42;
    EXPECT_FALSE(world.collideSegment({-1, 5, 0.5f}, {10, 5, 0.5f}, hit));
    EXPECT_EQ(hit.distance, 42);
}

TEST(WorldCollisionModelTest, BoxFollowsTheModelAndTheTransform)
{
    WorldCollisionModel world;
    auto cube = model({unitCube()});
    world.setModel(cube);
    EXPECT_EQ(world.boundingBox().min, cube->boundingBox().min);
    EXPECT_EQ(world.boundingBox().max, cube->boundingBox().max);
    EXPECT_EQ(world.shapes()[0].transform, Matrix::identity());
    world.setTransform(translation(3, 4, 5));
    EXPECT_EQ(world.boundingBox().min, Vector3(3, 4, 5));
    EXPECT_EQ(world.boundingBox().max, Vector3(4, 5, 6));
    EXPECT_EQ(world.shapes()[0].dirty, 0xFFFFFFFFu);

    float volume = 0;
    Vector3 centre;
    EXPECT_FALSE(world.underwaterVolume(volume, centre));
    WorldCollisionModel empty;
    EXPECT_FALSE(empty.underwaterVolume(volume, centre));
}

TEST(WorldCollisionModelTest, TerrainNeedsANodeUpToTheBox)
{
    WorldCollisionModel world;
    world.setModel(model({unitCube(), cubeAt(0, 0, 2)}));
    Physics::CollisionContact contacts[64];
    GridHeightMap low(8, 8, 1.f, flat(-1));
    world.setTransform(translation(2, 0, 2));
    EXPECT_EQ(world.collideTerrain(low, {0, 0, 0}, contacts, 64), 0u);
    GridHeightMap touching(8, 8, 1.f, flat(0));
    const uint32_t count = world.collideTerrain(touching, {0, 0, 0}, contacts, 64);
    EXPECT_GE(count, 8u); // four bottom corners of each cube
    EXPECT_EQ(world.collideTerrain(touching, {0, 0, 0}, contacts, 3), 3u);
    EXPECT_EQ(low.outsideReads + touching.outsideReads, 0);
}

} // namespace
