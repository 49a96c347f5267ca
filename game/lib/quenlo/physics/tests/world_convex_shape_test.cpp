#include "quenlo/physics/world_convex_shape.h"

#include <gtest/gtest.h>

#include <cmath>

#include "test_models.h"

namespace {

using namespace PhysicsTest;
using Physics::RayHit;
using Physics::WorldConvexShape;

class WorldConvexShapeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cube_ = model({unitCube()});
        ASSERT_TRUE(cube_);
        shape_.init(cube_->shapes()[0]);
    }

    Physics::CollisionModelPtr cube_;
    WorldConvexShape shape_;
};

TEST_F(WorldConvexShapeTest, RaysEnterThenLeave)
{
    RayHit hits[2];
    ASSERT_EQ(shape_.collideRay({0.5f, 0.5f, -1}, {0, 0, 1}, 10, hits, 2), 2u);
    EXPECT_FLOAT_EQ(hits[0].distance, 1);
    EXPECT_EQ(hits[0].normal, Vector3(0, 0, -1));
    EXPECT_EQ(hits[0].point, Vector3(0.5f, 0.5f, 0));
    EXPECT_FLOAT_EQ(hits[1].distance, 2);
    EXPECT_EQ(hits[1].normal, Vector3(0, 0, 1));

    struct Case {
        Vector3 origin;
        float maxDistance;
        uint32_t capacity;
        uint32_t count;
        float firstDistance;
    };
    const Case cases[] = {
        {{0.5f, 0.5f, -1}, 10, 1, 1, 1},      // capacity keeps the entering hit
        {{0.5f, 0.5f, -1}, 1.5f, 2, 1, 1},    // the leaving hit lies too far
        {{0.5f, 0.5f, 0.5f}, 10, 2, 1, 0.5f}, // from inside: only the leaving hit
        {{0.5f, 0.5f, 0}, 10, 2, 2, 0},       // starting on a face counts it
        {{2, 0.5f, -1}, 10, 2, 0, 0},         // passes beside the cube
        {{0.5f, 0.5f, -1}, 10, 0, 0, 0},
    };
    for (const Case& c : cases) {
        RayHit out[2];
        ASSERT_EQ(shape_.collideRay(c.origin, {0, 0, 1}, c.maxDistance, out, c.capacity), c.count);
        if (c.count) {
            EXPECT_FLOAT_EQ(out[0].distance, c.firstDistance);
        }
    }
}

TEST_F(WorldConvexShapeTest, SegmentsUseTheBoxAndTheRay)
{
    RayHit hits[2];
    ASSERT_EQ(shape_.collideSegment({-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, hits, 2), 2);
    EXPECT_FLOAT_EQ(hits[0].distance, 1);
    EXPECT_FLOAT_EQ(hits[1].distance, 2);
    EXPECT_EQ(shape_.collideSegment({0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, hits, 2), 0);
    EXPECT_EQ(shape_.collideSegment({-3, 0.5f, 0.5f}, {-2, 0.5f, 0.5f}, hits, 2), 0);
}

TEST_F(WorldConvexShapeTest, NewTransformRefreshesWhatQueriesRead)
{
    shape_.setTransform(translation(5, 0, 0));
    EXPECT_EQ(shape_.dirty, 0xFFFFFFFFu);
    shape_.updateCache(WorldConvexShape::Box);
    EXPECT_EQ(shape_.boundingBox.min, Vector3(5, 0, 0));
    EXPECT_EQ(shape_.boundingBox.max, Vector3(6, 1, 1));
    EXPECT_NE(shape_.dirty & WorldConvexShape::Vertices, 0u); // not asked for yet
    RayHit hits[2];
    ASSERT_EQ(shape_.collideSegment({4, 0.5f, 0.5f}, {7, 0.5f, 0.5f}, hits, 2), 2);
    EXPECT_FLOAT_EQ(hits[0].distance, 1);
    EXPECT_EQ(hits[0].point, Vector3(5, 0.5f, 0.5f));
}

TEST_F(WorldConvexShapeTest, UnderwaterVolumeAgainstClosedForms)
{
    float volume = -1;
    Vector3 centre(9, 9, 9);
    shape_.setTransform(translation(0, -0.25f, 0));
    ASSERT_TRUE(shape_.underwaterVolume(volume, centre));
    EXPECT_NEAR(volume, 0.25f, 1e-6f);
    EXPECT_NEAR(centre.x, 0.5f, 1e-6f);
    EXPECT_NEAR(centre.y, -0.125f, 1e-6f);
    EXPECT_NEAR(centre.z, 0.5f, 1e-6f);

    // Centred on the origin and turned 45 degrees about z: the lower half of a
    // square standing on its corner.
    Matrix turned;
    turned.setRotateZ(float(M_PI) / 4);
    shape_.setTransform(translation(-0.5f, -0.5f, -0.5f) * turned);
    ASSERT_TRUE(shape_.underwaterVolume(volume, centre));
    EXPECT_NEAR(volume, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, -std::sqrt(2.f) / 6, 1e-5f);
    EXPECT_NEAR(centre.x, 0, 1e-5f);
    EXPECT_NEAR(centre.z, 0, 1e-5f);

    // Wholly under water: the whole cube.
    shape_.setTransform(translation(0, -3, 0));
    ASSERT_TRUE(shape_.underwaterVolume(volume, centre));
    EXPECT_NEAR(volume, 1, 1e-6f);
    EXPECT_NEAR(centre.y, -2.5f, 1e-6f);

    // Resting on the water, or above it: nothing, outputs untouched.
    for (const float y : {0.f, 2.f}) {
        shape_.setTransform(translation(0, y, 0));
        volume = -1;
        EXPECT_FALSE(shape_.underwaterVolume(volume, centre));
        EXPECT_EQ(volume, -1);
    }
}

} // namespace
