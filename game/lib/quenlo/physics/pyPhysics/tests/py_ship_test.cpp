#include <gtest/gtest.h>

#include "physics_script_fixture.h"

namespace PhysicsScriptTest {
namespace {

using ScriptHarness::run;

class ShipScript : public PhysicsScriptFixture {
protected:
    void SetUp() override
    {
        PhysicsScriptFixture::SetUp();
        id_ = makeCube("ship", true);
    }
    Physics::ShipPhysics& ship() { return *manager().getShipPhysics(id_); }

    uint64_t id_ = 0;
};

TEST_F(ShipScript, RudderCommandsScaleByTheMaximumAngle)
{
    EXPECT_EQ(eval("[PhysicsManager.setRudderAngle(ship, v) for v in (2, -5, 0.5)]"),
              "[0.30000001192092896, -0.30000001192092896, 0.15000000596046448]");
    EXPECT_FLOAT_EQ(ship().ship.rudderTarget, 0.15f);
    EXPECT_EQ(eval("PhysicsManager.rudderAngle(ship)"), "0.0");
}

TEST_F(ShipScript, DepthRudderKeepsItsPositionAcrossTheTwoTimes)
{
    EXPECT_EQ(eval("PhysicsManager.setDeepRudderAngle(ship, -0.5), PhysicsManager.setDeepRudderAngle(ship, 3)"),
              "(-0.5, 1.0)");
    ship().ship.deepRudderAmount = 0.f;
    ship().ship.deepRudderPosition = 2.f;
    ASSERT_EQ(run("PhysicsManager.setBuoyancyRudderTime(ship, 4)\n"
                  "PhysicsManager.setBuoyancyRudderResetTime(ship, 8)\n"
                  "PhysicsManager.setDeepRudderAngle(ship, 0)"),
              "");
    EXPECT_EQ(ship().ship.deepRudderPosition, 4.f);
    ASSERT_EQ(run("PhysicsManager.setDeepRudderAngle(ship, 0)"), "");
    EXPECT_EQ(ship().ship.deepRudderPosition, 8.f);
    ASSERT_EQ(run("PhysicsManager.setDeepRudderAngle(ship, 1)"), "");
    EXPECT_EQ(ship().ship.deepRudderPosition, 4.f);
    EXPECT_EQ(ship().ship.deepRudderDirection, 1.f);

    ASSERT_EQ(run("PhysicsManager.forceBuoyancyStop(ship)"), "");
    EXPECT_EQ(ship().ship.deepRudderPosition, 0.f);
    ASSERT_EQ(run("PhysicsManager.setBuoyancyLock(ship, True)"), "");
    EXPECT_EQ(eval("PhysicsManager.isShipBuoyancyLocked(ship)"), "False");
    ASSERT_EQ(run("PhysicsManager.setDeepRudderAngle(ship, -1)\nPhysicsManager.setBuoyancyLock(ship, True)"), "");
    EXPECT_EQ(eval("PhysicsManager.isShipBuoyancyLocked(ship)"), "True");
}

TEST_F(ShipScript, CruiseControlDerivesTargetAndRequestedLevel)
{
    ASSERT_EQ(run("PhysicsManager.setNominalForwardEnginePower(ship, 400)\n"
                  "PhysicsManager.setForwardDragCoef(ship, 4)\n"
                  "PhysicsManager.setForwardEnginePower(ship, 800)\n"
                  "PhysicsManager.setCruiseControl(ship, 1)"),
              "");
    EXPECT_EQ(ship().ship.targetSpeed, 10.f);
    EXPECT_EQ(ship().ship.holdEnginePower, 0.5f);
    EXPECT_TRUE(ship().fullThrottle);
    // The target speed travels in the ship's dump at offset 84.
    EXPECT_EQ(eval("PhysicsManager.dumpState(ship)[84:88]"), "'\\x00\\x00 A'");
    ASSERT_EQ(run("PhysicsManager.setCruiseControl(ship, 0.5)"), "");
    EXPECT_EQ(ship().ship.targetSpeed, 5.f);
    EXPECT_EQ(ship().ship.holdEnginePower, 0.125f);
    EXPECT_FALSE(ship().fullThrottle);
}

TEST_F(ShipScript, WaterlineLockClampsTheWaterline)
{
    ASSERT_EQ(run("PhysicsManager.setBuoyancyLevelLock(ship, 0, -20)"), "");
    for (const auto& [given, stored] : {std::pair{"-30", "-20.0"}, std::pair{"5", "0.0"}, std::pair{"-7", "-7.0"}}) {
        ASSERT_EQ(run(std::string("PhysicsManager.setBuoyancyWaterline(ship, ") + given + ")"), "");
        EXPECT_EQ(eval("PhysicsManager.buoyancyWaterline(ship)"), stored) << given;
    }
    ASSERT_EQ(run("PhysicsManager.setBuoyancy(ship, -40, 0.1, 0.2)"), "");
    EXPECT_EQ(eval("PhysicsManager.buoyancyWaterline(ship)"), "-40.0");
}

TEST_F(ShipScript, MovementBlockZeroesEngineAndRudderOnce)
{
    ship().ship.linEnginePower = 0.7f;
    ship().ship.rudderAngle = 0.2f;
    ASSERT_EQ(run("PhysicsManager.setMovementControlBlocked(ship, True)"), "");
    EXPECT_EQ(eval("PhysicsManager.linEnginePower(ship), PhysicsManager.isMovementControlBlocked(ship)"),
              "(0.0, True)");
    EXPECT_EQ(ship().ship.rudderAngle, 0.f);
    ship().ship.linEnginePower = 0.5f;
    ASSERT_EQ(run("PhysicsManager.setMovementControlBlocked(ship, True)"), "");
    EXPECT_EQ(eval("PhysicsManager.linEnginePower(ship)"), "0.5");
}

TEST_F(ShipScript, StateReadersAndLookAhead)
{
    EXPECT_EQ(eval("PhysicsManager.inBlueZone(ship), PhysicsManager.slowMod(ship), PhysicsManager.engine(ship)"),
              "(False, 1.0, 0.0)");
    ASSERT_EQ(run("PhysicsManager.setEnableLogging(ship, True)"), "");
    EXPECT_EQ(eval("PhysicsManager.getEnableLogging(ship)"), "True");
    EXPECT_EQ(eval("tuple(PhysicsManager.angularVelocity(ship))"), "(0.0, 0.0, 0.0)");
    const uint64_t countBefore = manager().count();
    EXPECT_EQ(eval("len(PhysicsManager.farseerPhysics(ship, 0.1))"), "1");
    EXPECT_EQ(manager().count(), countBefore);

    // A plain body is no ship: the lookup logs, yet the formula answers.
    makeCube("plain");
    std::string error;
    const auto lines = errorLines("_r = PhysicsManager.computeMaxSpeed(plain, 16, 4)");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("PhysicsManager::getPhysics - ship physics not found\t[0x", 0), 0u);
    EXPECT_EQ(eval("_r"), "2.0");
}

TEST_F(ShipScript, ParameterAccessors)
{
    // What a new ship answers.
    EXPECT_EQ(eval("[n for n in ('maxRudderAngle', 'underwaterMaxRudderAngle', 'rudderTimeCoef', "
                   "'buoyancyRudderTime', 'buoyancyRudderResetTime') if getattr(PhysicsManager, n)(ship) != "
                   "{'maxRudderAngle': 0.30000001192092896, 'underwaterMaxRudderAngle': 0.30000001192092896}.get(n, "
                   "1.0)]"),
              "[]");
    EXPECT_EQ(eval("sorted(set(getattr(PhysicsManager, n)(ship) for n in dir(PhysicsManager) if 'set' + n[0].upper() "
                   "+ n[1:] in dir(PhysicsManager) and n not in ('maxRudderAngle', 'underwaterMaxRudderAngle', "
                   "'rudderTimeCoef', 'buoyancyRudderTime', 'buoyancyRudderResetTime', 'enableLogging', "
                   "'rudderAngle', 'buoyancyWaterline', 'mass', 'volume', 'waterDamp')))"),
              "[0.0]");
    ASSERT_EQ(run("PhysicsManager.setStability(ship, 2)\nPhysicsManager.setSideDragCoef(ship, 0.1)"), "");
    EXPECT_EQ(eval("PhysicsManager.stability(ship), PhysicsManager.sideDragCoef(ship)"), "(2.0, 0.10000000149011612)");
    EXPECT_EQ(ship().ship.stability, 2.f);

    makeCube("plain");
    std::string error;
    EXPECT_TRUE(errorLines("PhysicsManager.setStability(plain, 'x')", &error).empty());
    EXPECT_EQ(error, "TypeError: () argument 2 must be set to a float");
    EXPECT_EQ(errorLines("PhysicsManager.setStability(plain, 3)").size(), 1u);
    EXPECT_EQ(eval("PhysicsManager.forwardEnginePower(ship, 1)"),
              "TypeError: forwardEnginePower() expects 1 argument of type BodyID");
    EXPECT_EQ(eval("PhysicsManager.setForwardEnginePower(ship)"),
              "TypeError: setForwardEnginePower() expects 2 arguments of types BodyID, float");
}

TEST_F(ShipScript, InitialSpeedAndRollImpulse)
{
    ASSERT_EQ(run("PhysicsManager.setForwardEnginePower(ship, 400)\n"
                  "PhysicsManager.setNominalForwardEnginePower(ship, 400)\n"
                  "PhysicsManager.setForwardDragCoef(ship, 4)\n"
                  "PhysicsManager.setInitialSpeed(ship, 1.5)"),
              "");
    EXPECT_EQ(eval("tuple(PhysicsManager.linearVelocity(ship))"), "(0.0, 0.0, 10.0)");
    EXPECT_EQ(eval("PhysicsManager.linEnginePower(ship)"), "1.0");
    ASSERT_EQ(run("PhysicsManager.setInitialSpeed(ship, -1)"), "");
    EXPECT_EQ(eval("tuple(PhysicsManager.linearVelocity(ship)), PhysicsManager.linEnginePower(ship)"),
              "((0.0, 0.0, 0.0), 0.0)");

    ASSERT_EQ(run("PhysicsManager.setStability(ship, 1)"), "");
    ship().position = {0, 2, 0};
    ASSERT_EQ(run("PhysicsManager.addRollVelocity(ship, 100)"), "");
    EXPECT_EQ(eval("tuple(PhysicsManager.angularVelocity(ship))"), "(0.0, 0.0, 0.0)");
    ship().position = {0, 0, 0};
    ASSERT_EQ(run("PhysicsManager.addRollVelocity(ship, 100)"), "");
    EXPECT_EQ(eval("tuple(PhysicsManager.angularVelocity(ship))"), "(0.0, 0.0, -1.0)");
    ASSERT_EQ(run("PhysicsManager.setMapBorders(ship, (-5, 0, -5), (5, 0, 5))"), "");
    EXPECT_EQ(ship().mapBorderMax.x, 5.f);
}

} // namespace
} // namespace PhysicsScriptTest
