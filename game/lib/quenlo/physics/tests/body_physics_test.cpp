#include "quenlo/physics/body_physics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fake_space.h"
#include "quenlo/physics/physics_params.h"
#include "scoped_params.h"
#include "test_models.h"

namespace {

using namespace PhysicsTest;
using Physics::BodyMode;
using Physics::BodyPhysics;
using Physics::Param;

using CountedSpace = PhysicsTest::FakeSpace;

class BodyPhysicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        space_ = Physics::PhysicsSpacePtr(new CountedSpace);
        body_.init(space_, model({unitCube()}));
        body_.setup(500, 0, 0, 0);
    }

    Physics::PhysicsSpacePtr space_;
    BodyPhysics body_;
};

TEST_F(BodyPhysicsTest, SetupTakesTheModelVolumeAndInertia)
{
    EXPECT_FLOAT_EQ(body_.volume, 1.f);
    EXPECT_EQ(body_.centreOfMass, Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(body_.space->spaceId(), 7u);
    EXPECT_EQ(space_->refCount(), 2);
    EXPECT_EQ(body_.worldModel.body, &body_);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(body_.localInverseInertia.m[i][k], i == k ? (i == 3 ? 1.f : 0.012f) : 0.f, 1e-6f) << i << k;
    EXPECT_EQ(body_.worldInverseInertia, body_.localInverseInertia);

    // A volume given explicitly is kept.
    body_.setup(500, 0, 0, 2);
    EXPECT_EQ(body_.volume, 2.f);
}

TEST_F(BodyPhysicsTest, ScaleChangesVolumeOnce)
{
    Matrix doubled = Matrix::identity();
    for (int i = 0; i < 3; ++i)
        doubled.m[i][i] = 2;
    body_.setWorldMatrix(doubled);
    EXPECT_FLOAT_EQ(body_.volume, 8.f);
    const Matrix inertia = body_.localInverseInertia;
    // Unit density scaled by 2: tensor x 32, then x mass / volume.
    EXPECT_NEAR(inertia.m[0][0], 1.f / (32.f / 6 * 500 / 8), 1e-6f);
    body_.setWorldMatrix(doubled);
    EXPECT_FLOAT_EQ(body_.volume, 8.f);
    EXPECT_EQ(body_.localInverseInertia, inertia);
    EXPECT_EQ(body_.position, Vector3(1, 1, 1));
}

TEST_F(BodyPhysicsTest, FloatingHalfSubmergedIsAtRest)
{
    body_.setWorldMatrix(translation(0, -0.5f, 0));
    body_.step(0.025f);
    EXPECT_NEAR(body_.verticalVelocityChange, 0.f, 1e-6f);
    EXPECT_NEAR(body_.linearVelocity.y, 0.f, 1e-6f);

    // The buoyancy alone: applied as an impulse at the submerged centre.
    BodyPhysics probe;
    probe.init(nullptr, body_.collisionModel);
    probe.setup(500, 0, 0, 0);
    probe.setWorldMatrix(translation(0, -0.5f, 0));
    probe.applyImpulse({0, 0.5f * 1000 * 9.81f * 0.025f, 0}, {0.5f, -0.25f, 0.5f});
    EXPECT_NEAR(probe.linearVelocity.y, 0.24525f, 1e-6f);
    EXPECT_EQ(probe.angularVelocity, Vector3());
}

TEST_F(BodyPhysicsTest, TinyImpulsesAreIgnoredAndOffCentreOnesTurn)
{
    body_.setWorldMatrix(Matrix::identity()); // the centre of mass at (0.5, 0.5, 0.5)
    body_.applyImpulse({0, 1e-6f, 0}, {0.5f, 0.5f, 0.5f});
    EXPECT_EQ(body_.linearVelocity, Vector3());
    body_.applyImpulse({0, 0, 5}, {0.5f, 0.5f, 0.5f});
    EXPECT_NEAR(body_.linearVelocity.z, 0.01f, 1e-7f);
    EXPECT_EQ(body_.angularVelocity, Vector3());
    body_.applyImpulse({0, 0, 5}, {1, 0.5f, 0.5f});
    EXPECT_NE(body_.angularVelocity.y, 0.f);
}

TEST_F(BodyPhysicsTest, DampingDependsOnHowDeepTheBodyIs)
{
    struct Case {
        float y;
        float factor;
    };
    const float dt = 0.5f;
    const Case cases[] = {
        {2.f, std::pow(0.98f, dt)},                          // in the air
        {-3.f, std::pow(0.8f, dt)},                          // under water
        {-0.5f, std::pow((0.98f - 0.8f) * 0.5f + 0.8f, dt)}, // half way
    };
    for (const Case& c : cases) {
        body_.setWorldMatrix(translation(0, c.y, 0));
        body_.linearVelocity = {1, 0, 0};
        body_.applyDamping(dt);
        EXPECT_NEAR(body_.linearVelocity.x, c.factor, 1e-6f) << c.y;
    }
}

TEST_F(BodyPhysicsTest, SleepingBodyFollowsOnlyTheServer)
{
    body_.setWorldMatrix(translation(0, 5, 0));
    body_.sleeping = true;
    body_.linearVelocity = {1, 2, 3};
    body_.correctionOffset = {1, 0, 0};
    const Vector3 before = body_.position;
    body_.step(0.025f);
    EXPECT_EQ(body_.linearVelocity, Vector3(1, 2, 3));
    EXPECT_GT(body_.position.x, before.x);
    EXPECT_LT(body_.correctionOffset.x, 1.f);
    EXPECT_NEAR(body_.position.x - before.x + body_.correctionOffset.x, 1.f, 1e-6f);

    // A server rotation is blended towards even without an offset.
    body_.correctionOffset = {};
    body_.correctionVelocity = {};
    body_.correctionRotation = {0, std::sin(0.5f), 0, std::cos(0.5f)};
    body_.step(1.f);
    EXPECT_GT(body_.rotation.y, 0.f);
}

TEST(BodyPairTest, ModesThatMeet)
{
    const BodyMode modes[] = {BodyMode::Dynamic, BodyMode::Kinematic, BodyMode::Semidynamic,
                              BodyMode::AdvancedSemidynamic};
    const bool expected[4][4] = {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 1}};
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(Physics::bodiesInteract(modes[a], modes[b]), expected[a][b]) << a << b;
    EXPECT_FALSE(Physics::bodiesInteract(BodyMode(7), BodyMode::Dynamic));
}

TEST(PhysicsParamsTest, SetByKeyInEitherTable)
{
    ScopedParams params;
    EXPECT_EQ(Physics::param(Param::Gravity), 9.81f);
    EXPECT_EQ(Physics::param(Param::OffsetDamp), 0.1f);
    EXPECT_EQ(Physics::param(Physics::LandscapeParam::LandscapeAnisotropicSlip), 0.9961947f);
    params.set(Param::Gravity, 3.f);
    params.set(Physics::LandscapeParam::SlipFactor, 0.5f);
    EXPECT_EQ(Physics::param(Param::Gravity), 3.f);
    EXPECT_EQ(Physics::param(Physics::LandscapeParam::SlipFactor), 0.5f);
    EXPECT_FALSE(Physics::setPhysicsParam("gravity", 1.f));
    EXPECT_EQ(Physics::param(Param::Gravity), 3.f);
}

TEST(BodyWorldScaleTest, VolumesAndPositionsInPhysicsUnits)
{
    ScopedParams params;
    params.set(Param::WorldScale, 2.f);
    BodyPhysics body;
    body.init(nullptr, model({unitCube()}));
    body.setup(1, 0, 0, 0);
    EXPECT_FLOAT_EQ(body.volume, 1.f / 8);
    body.setWorldMatrix(translation(10, 0, 0));
    EXPECT_EQ(body.position, Vector3(5.25f, 0.25f, 0.25f));
}

} // namespace
