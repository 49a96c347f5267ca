#include "quenlo/physics/ship_physics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cstdmf/tests/recording_delayed_drawer.h"
#include "quenlo/physics/physics_params.h"
#include "scoped_params.h"
#include "test_models.h"

namespace {

using namespace PhysicsTest;
using Physics::ShipPhysics;

constexpr float kDt = 0.025f;

// A unit cube centred on its origin, of mass 1e6, at rest at the surface.
class ShipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_.init(nullptr, model({cubeAt(-0.5f, -0.5f, -0.5f)}));
        ship_.setup(1e6f, 0, 0, 0);
    }

    void placeAt(float x, float y, float z) { ship_.setWorldMatrix(translation(x, y, z)); }

    ShipPhysics ship_;
};

TEST_F(ShipTest, InitSetsTheDefaultsAndSetupTheDisplacedVolume)
{
    EXPECT_FLOAT_EQ(ship_.ship.inZoneDuration, -60.f);
    EXPECT_FLOAT_EQ(ship_.ship.slowMod, 1.f);
    EXPECT_FLOAT_EQ(ship_.ship.maxRudderAngle, 0.3f);
    EXPECT_FLOAT_EQ(ship_.ship.deepRudderAmount, 1.f);
    EXPECT_FLOAT_EQ(ship_.ship.rollDiffToIgnore, 0.f); // init zeroes what construction set
    EXPECT_EQ(ship_.mapBorderMax.x, 3.4028235e38f);
    // Half the cube is under y = 0: the ship's mass of water is 1000 units.
    EXPECT_FLOAT_EQ(ship_.volume, 2000.f);
}

TEST_F(ShipTest, CruiseControlAndInitialSpeed)
{
    ship_.ship.nominalForwardEnginePower = 4e6f;
    ship_.ship.forwardDragCoef = 1e4f;
    ship_.ship.forwardEnginePower = 8e6f;
    ship_.setCruiseControl(1.f);
    EXPECT_FLOAT_EQ(ship_.ship.targetSpeed, 20.f);
    EXPECT_FLOAT_EQ(ship_.ship.holdEnginePower, 0.5f);
    EXPECT_TRUE(ship_.fullThrottle);
    EXPECT_TRUE(ship_.approachFromBelow);

    // No reverse engine: the target stays, nothing holds.
    ship_.setCruiseControl(-0.5f);
    EXPECT_FLOAT_EQ(ship_.ship.targetSpeed, 20.f);
    EXPECT_FLOAT_EQ(ship_.ship.holdEnginePower, 0.f);
    EXPECT_FALSE(ship_.fullThrottle);

    ship_.setInitialSpeed(2.f);
    EXPECT_FLOAT_EQ(ship_.linearVelocity.z, std::sqrt(8e6f / 1e4f));
    EXPECT_FLOAT_EQ(ship_.ship.linEnginePower, 0.5f);
    ship_.setInitialSpeed(-1.f);
    EXPECT_EQ(ship_.linearVelocity.z, 0.f);
    EXPECT_EQ(ship_.ship.throttle, 0.f);

    // Faster than the new target: the ship approaches it from above.
    ship_.linearVelocity = {0, 0, 25};
    ship_.setCruiseControl(0.5f);
    EXPECT_FALSE(ship_.approachFromBelow);
    ship_.applyForces(kDt);
    EXPECT_EQ(ship_.ship.desiredLinEnginePower, -1.f);
}

TEST_F(ShipTest, InitialSpeedWithoutEngineFiguresIsRest)
{
    for (const float x : {0.f, 1.f}) {
        ship_.linearVelocity = {1, 2, 3};
        ship_.setInitialSpeed(x);
        EXPECT_EQ(ship_.linearVelocity.x, 0.f) << x;
        EXPECT_EQ(ship_.linearVelocity.y, 0.f) << x;
        EXPECT_EQ(ship_.linearVelocity.z, 0.f) << x;
    }
}

TEST_F(ShipTest, DeepRudderCommands)
{
    const struct {
        float x, direction, amount;
    } cases[] = {{-3.f, -1.f, 1.f}, {0.4f, 1.f, 0.4f}, {0.f, 0.f, 0.f}, {7.f, 1.f, 1.f}, {-0.5f, -1.f, 0.5f}};
    for (const auto& c : cases) {
        ship_.setDeepRudderAngle(c.x);
        EXPECT_EQ(ship_.ship.deepRudderDirection, c.direction) << c.x;
        EXPECT_FLOAT_EQ(ship_.ship.deepRudderAmount, c.amount) << c.x;
    }
}

TEST(FindDragCoefTest, SearchesAndEnds)
{
    // Below the stop speed already: the search only subtracts.
    EXPECT_NEAR(Physics::findDragCoef(0.05f, 0.1f, 1000.f, 100.f), -1999.9982f, 1e-3f);
    // 30 knots: the coasting stalls before it reaches the distance at small
    // coefficients; the search still ends.
    EXPECT_FLOAT_EQ(Physics::findDragCoef(15.433335f, 0.1f, 10000.f, 2000.f), 25.195122f);
    EXPECT_TRUE(std::isnan(Physics::findDragCoef(10.f, 0.1f, 1000.f, 0.f)));
    EXPECT_TRUE(std::isnan(Physics::findDragCoef(10.f, 0.1f, 1000.f, -5.f)));
}

TEST_F(ShipTest, EnginePowerFollowsTheUpAndDownTimes)
{
    ship_.ship.nominalForwardEnginePower = 4e6f;
    ship_.ship.forwardDragCoef = 1e4f;
    ship_.ship.forwardEnginePower = 8e6f;
    ship_.ship.forwardEngineUpTime = 10.f;
    ship_.setCruiseControl(1.f);
    ship_.applyForces(kDt);
    EXPECT_FLOAT_EQ(ship_.ship.linEnginePower, 0.0025f);
    ship_.applyForces(kDt);
    EXPECT_FLOAT_EQ(ship_.ship.linEnginePower, 0.005f);

    // Instant engine from +1 to -1: one sub-step at 0.
    ship_.ship.forwardEngineUpTime = 0.f;
    ship_.ship.backwardEnginePower = 1e6f;
    ship_.ship.linEnginePower = 1.f;
    ship_.ship.holdEnginePower = -1.f;
    ship_.fullThrottle = true;
    ship_.applyForces(kDt);
    EXPECT_EQ(ship_.ship.linEnginePower, 0.f);
    ship_.applyForces(kDt);
    EXPECT_EQ(ship_.ship.linEnginePower, -1.f);
}

TEST_F(ShipTest, OutOfTheWaterOnlyTheRudderMoves)
{
    ship_.ship.forwardEnginePower = 1e6f;
    ship_.ship.rudderPower = 1e6f;
    ship_.ship.pushingAmount = 1e6f;
    ship_.ship.wingEffect1 = ship_.ship.wingEffect2 = 1e6f;
    ship_.ship.wingEffectAngle = 0.5f;
    ship_.ship.linEnginePower = ship_.ship.holdEnginePower = 1.f;
    ship_.fullThrottle = true;
    ship_.setRudderAngle(1.f);
    ship_.ship.rudderAngle = 0.3f;
    ship_.setRudderAngle(-1.f);

    for (const float height : {0.3f, 0.f}) {
        SCOPED_TRACE(height);
        placeAt(0, height, 0);
        ship_.linearVelocity = {1, 0, 5};
        ship_.angularVelocity = {};
        ship_.ship.rudderAngle = 0.3f;
        ship_.applyForces(kDt);
        EXPECT_LT(ship_.ship.rudderAngle, 0.3f);
        const bool moved =
            ship_.linearVelocity.z != 5.f || ship_.linearVelocity.x != 1.f || ship_.angularVelocity.y != 0.f;
        EXPECT_EQ(moved, height == 0.f);
    }
}

TEST_F(ShipTest, LockedSubmarineHalvesItsDeepRudder)
{
    ship_.isShipBuoyancyLocked = true;
    ship_.ship.deepRudderPosition = 1.f;
    ship_.ship.pushHeight = 3.f;
    int steps = 0;
    while (ship_.ship.deepRudderPosition > 0.5f && steps < 100) {
        ship_.simulateBuoyancy(kDt);
        ++steps;
    }
    EXPECT_EQ(steps, 28);
    EXPECT_EQ(ship_.ship.pushHeight, 0.f);
}

TEST_F(ShipTest, TheSpringPullsTowardTheWaterlineAtMostOneUnitsWorth)
{
    for (const auto& [height, change] : {std::pair{0.f, 0.f}, {2.f, -9.81f * kDt}, {0.5f, -0.5f * 9.81f * kDt}}) {
        placeAt(0, height, 0);
        ship_.linearVelocity = {};
        ship_.simulateBuoyancy(kDt);
        EXPECT_FLOAT_EQ(ship_.linearVelocity.y, change) << height;
    }
}

TEST_F(ShipTest, SlowDriftComesToRestOutsideTheZone)
{
    ship_.linearVelocity = {0, 0, 0.05f};
    ship_.settle();
    EXPECT_FLOAT_EQ(ship_.linearVelocity.z, 0.0495f);
    int steps = 1;
    while (ship_.linearVelocity.z != 0.f && steps < 1000) {
        ship_.settle();
        ++steps;
    }
    EXPECT_EQ(steps, 100);

    ship_.inBlueZone = true;
    ship_.linearVelocity = {0, 0, 0.05f};
    ship_.settle();
    EXPECT_EQ(ship_.linearVelocity.z, 0.05f);
}

TEST_F(ShipTest, MapBorderZoneGraceAndReset)
{
    Physics::MapBorderSettings settings;
    settings.zoneDistance = 10.f;
    Physics::setupBlueLine(settings);
    ship_.setMapBorders({-100, 0, -100}, {100, 0, 100});

    placeAt(95, 0, 0); // in the zone, after more than the reset time outside
    ship_.updateMapBorderZone(1.f);
    EXPECT_TRUE(ship_.inBlueZone);
    EXPECT_FLOAT_EQ(ship_.ship.inZoneDuration, 1.f);
    EXPECT_FLOAT_EQ(ship_.ship.slowMod, 1.f);

    placeAt(0, 0, 0);
    ship_.updateMapBorderZone(1.f);
    EXPECT_FALSE(ship_.inBlueZone);
    EXPECT_FLOAT_EQ(ship_.ship.inZoneDuration, 0.f);

    // Back early: the grace time is over at once and the ship slows.
    placeAt(95, 0, 0);
    ship_.updateMapBorderZone(1.f);
    EXPECT_FLOAT_EQ(ship_.ship.inZoneDuration, 5.f);
    EXPECT_FLOAT_EQ(ship_.ship.slowMod, 0.975f);

    // Heading back in steeply recovers; outside the box it is put back.
    ship_.linearVelocity = {-1, 0, 0};
    placeAt(120, 0, 0);
    ship_.updateMapBorderZone(1.f);
    EXPECT_FLOAT_EQ(ship_.ship.slowMod, 1.f);
    EXPECT_FLOAT_EQ(ship_.worldMatrix.m[3][0], 100.f);

    // Out long enough: the next entry starts the grace time from 0.
    placeAt(0, 0, 0);
    for (int i = 0; i < 70; ++i)
        ship_.updateMapBorderZone(1.f);
    placeAt(95, 0, 0);
    ship_.updateMapBorderZone(1.f);
    EXPECT_FLOAT_EQ(ship_.ship.inZoneDuration, 1.f);
    Physics::setupBlueLine({});
}

TEST_F(ShipTest, DebugTraceDrawsTrackAndHeadingWhenAsked)
{
    RecordingDelayedDrawer drawer;
    ship_.linearVelocity = {0, 0, 1};
    ship_.step(kDt); // no previous position yet
    ship_.position = {0, 0, 2};
    ship_.step(kDt);
    EXPECT_TRUE(drawer.batches.empty());

    ScopedParams params;
    params.set(Physics::Param::DrawDebug, -1.f);
    params.set(Physics::Param::WorldScale, 2.f);
    ship_.prevPosition = {0, 0, 1};
    ship_.position = {0, 0, 2};
    ship_.step(kDt);
    ASSERT_EQ(drawer.batches.size(), 1u);
    const auto& v = drawer.batches[0]->vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].z, 2.f);
    EXPECT_EQ(v[1].z, 4.f);
    EXPECT_EQ(v[0].colour, 0xff00ff00u);
    EXPECT_EQ(v[3].z, 5.f);
    EXPECT_EQ(v[3].colour, 0xffff00ffu);
}

TEST_F(ShipTest, RollAndPitchAngles)
{
    const float a = 0.3f;
    ship_.rotation = {std::sin(a / 2), 0, 0, std::cos(a / 2)}; // about x
    EXPECT_NEAR(ship_.pitchAngle(), a, 1e-6f);
    EXPECT_NEAR(ship_.rollAngle(), 0.f, 1e-6f);
    ship_.rotation = {0, 0, std::sin(a / 2), std::cos(a / 2)}; // about z
    EXPECT_NEAR(std::fabs(ship_.rollAngle()), a, 1e-5f);
    EXPECT_NEAR(ship_.pitchAngle(), 0.f, 1e-6f);
}

} // namespace
