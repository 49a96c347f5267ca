#include "quenlo/physics/contact_impulses.h"

#include <gtest/gtest.h>

#include "cstdmf/vector_math.h"
#include "quenlo/physics/body_physics.h"
#include "quenlo/physics/contacts.h"
#include "quenlo/physics/physics_params.h"
#include "scoped_params.h"
#include "test_models.h"

namespace {

using namespace PhysicsTest;
using Physics::BodyMode;
using Physics::BodyPhysics;
using Physics::CollisionContact;

class ContactImpulsesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cube_ = model({unitCube()});
        for (BodyPhysics* body : {&a_, &b_}) {
            body->init(nullptr, cube_);
            body->setup(500, 0.5f, 0.4f, 0);
        }
        a_.setWorldMatrix(translation(0, 0.9f, 0));
        b_.setWorldMatrix(translation(0, 0, 0));
        contact_.point = {0.5f, 0.9f, 0.5f}; // under A's centre
        contact_.normal = {0, 1, 0};
        contact_.depth = 0.1f;
    }

    Physics::CollisionModelPtr cube_;
    BodyPhysics a_;
    BodyPhysics b_;
    CollisionContact contact_;
};

TEST_F(ContactImpulsesTest, BodiesThatDoNotMeetGetNothing)
{
    a_.mode = b_.mode = BodyMode::Kinematic;
    a_.linearVelocity = {0, -1, 0};
    Physics::resolveContact(0.025f, contact_, &a_, &b_);
    EXPECT_EQ(a_.linearVelocity, Vector3(0, -1, 0));
    EXPECT_EQ(b_.linearVelocity, Vector3());
}

TEST_F(ContactImpulsesTest, RestingOnTheLandscapeDoesNotBounce)
{
    // One step of gravity alone made the approach.
    a_.linearVelocity = {0, -0.24525f, 0};
    a_.verticalVelocityChange = -0.24525f;
    contact_.point = {0.5f, 0.9f, 0.5f};
    Physics::resolveContact(0.025f, contact_, &a_, nullptr);
    EXPECT_NEAR(a_.linearVelocity.y, 0.f, 1e-6f);
    EXPECT_EQ(a_.pseudoVelocity, Vector3());

    // The same approach from elsewhere bounces with both elasticities.
    BodyPhysics falling;
    falling.init(nullptr, cube_);
    falling.setup(500, 0.5f, 0, 0);
    falling.setWorldMatrix(translation(0, 0.9f, 0));
    falling.linearVelocity = {0, -1, 0};
    Physics::resolveContact(0.025f, contact_, &falling, nullptr);
    EXPECT_NEAR(falling.linearVelocity.y, 0.25f, 1e-6f); // e = 0.5 x 0.5
}

TEST_F(ContactImpulsesTest, PositionalBiasBeyondTheAllowedDepth)
{
    const float dt = 0.025f;
    struct Case {
        float depth;
        float pseudo;
    };
    const Case cases[] = {{0.2f, 0.f}, {0.7f, 0.5f * 0.3f / dt}, {1.2f, 0.3f / dt}, {3.f, 0.3f / dt}};
    for (const Case& c : cases) {
        BodyPhysics body;
        body.init(nullptr, cube_);
        body.setup(500, 0, 0, 0);
        body.setWorldMatrix(translation(0, 0.9f, 0));
        contact_.depth = c.depth;
        Vector3 rel;
        const bool applied = Physics::applyNormalImpulse(&body, nullptr, contact_, 0.3f / dt, rel);
        EXPECT_EQ(applied, c.pseudo > 0) << c.depth;
        EXPECT_NEAR(body.pseudoVelocity.y, c.pseudo, 1e-3f) << c.depth;
    }
}

TEST_F(ContactImpulsesTest, FrictionOnLandscapeAndBetweenBodies)
{
    // Sliding on flat ground: no friction from the landscape.
    a_.linearVelocity = {2, -1, 0};
    Physics::resolveContact(0.025f, contact_, &a_, nullptr);
    EXPECT_NEAR(a_.linearVelocity.x, 2.f, 1e-6f);

    // Between bodies, SlipFactor 0: the plain mean of the two frictions.
    ScopedParams params;
    params.set(Physics::LandscapeParam::SlipFactor, 0.f);
    b_.friction = 0.2f; // mean 0.3
    a_.linearVelocity = {2, -1, 0};
    a_.angularVelocity = {};
    b_.linearVelocity = {};
    Vector3 rel;
    ASSERT_TRUE(Physics::applyNormalImpulse(&a_, &b_, contact_, 0, rel));
    const Vector3 afterNormal = a_.linearVelocity;
    Physics::ContactImpulse ia, ib;
    Vector3 t{-1, 0, 0};
    ASSERT_TRUE(Physics::computeImpulse(&a_, &b_, contact_, t, 0, 0, 0, ia, ib, nullptr));
    Physics::applyFrictionImpulse(&a_, &b_, contact_, rel);
    EXPECT_NEAR(a_.linearVelocity.x, afterNormal.x + 0.3f * ia.linear.x, 1e-5f);
    EXPECT_LT(a_.linearVelocity.x, afterNormal.x);

    // A relative velocity along the normal only: no friction.
    const Vector3 before = a_.linearVelocity;
    Physics::applyFrictionImpulse(&a_, &b_, contact_, {0, -1, 0});
    EXPECT_EQ(a_.linearVelocity, before);
}

TEST_F(ContactImpulsesTest, SlopedLandscapeUsesTheAnisotropicFriction)
{
    // A slope facing +x; sliding straight down it (rel along the slope's
    // horizontal normal) gives x = 0 and the plain landscape friction, sliding
    // across it gives x = 1 and more.
    contact_.normal = normalise(Vector3(1, 1, 0));
    BodyPhysics down;
    BodyPhysics across;
    for (BodyPhysics* body : {&down, &across}) {
        body->init(nullptr, cube_);
        body->setup(500, 0, 0, 0);
        body->setWorldMatrix(translation(0, 0.9f, 0));
    }
    down.linearVelocity = {2, -2.5f, 0};
    across.linearVelocity = {0, -0.5f, 2};
    Physics::resolveContact(0.025f, contact_, &down, nullptr);
    Physics::resolveContact(0.025f, contact_, &across, nullptr);
    EXPECT_LT(across.linearVelocity.z, 2.f);
    EXPECT_NE(down.linearVelocity.x, 2.f);
}

} // namespace
