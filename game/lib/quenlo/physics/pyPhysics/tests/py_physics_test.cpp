#include <gtest/gtest.h>

#include "physics_script_fixture.h"
#include "quenlo/physics/physics_params.h"
#include "quenlo/physics/ship_physics.h"
#include "quenlo/physics/tests/scoped_params.h"

namespace PhysicsScriptTest {
namespace {

using ScriptHarness::run;

class WorldScript : public PhysicsScriptFixture {};

TEST_F(WorldScript, PhysicsParamsByExactName)
{
    PhysicsTest::ScopedParams restore;
    restore.set(Physics::Param::FrameRate, Physics::param(Physics::Param::FrameRate));
    restore.set(Physics::Param::Gravity, Physics::param(Physics::Param::Gravity));
    restore.set(Physics::LandscapeParam::SlipFactor, Physics::param(Physics::LandscapeParam::SlipFactor));

    ASSERT_EQ(run("PhysicsManager.clear()\nQuenlo.setPhysicsParams({'FrameRate': 60})"), "");
    EXPECT_EQ(Physics::param(Physics::Param::FrameRate), 60.f);
    EXPECT_EQ(Physics::param(Physics::Param::Gravity), 9.81f);

    for (const char* unchanged : {"{'gravity': 5}", "{'Gravity': '5'}", "{5: 5, None: 1}", "{}"}) {
        EXPECT_EQ(run(std::string("Quenlo.setPhysicsParams(") + unchanged + ")"), "") << unchanged;
        EXPECT_EQ(Physics::param(Physics::Param::Gravity), 9.81f) << unchanged;
    }
    ASSERT_EQ(run("Quenlo.setPhysicsParams({u'Gravity': 5, 'SlipFactor': 0.5})"), "");
    EXPECT_EQ(Physics::param(Physics::Param::Gravity), 5.f);
    EXPECT_EQ(Physics::param(Physics::LandscapeParam::SlipFactor), 0.5f);
    EXPECT_EQ(eval("Quenlo.setPhysicsParams([])"),
              "TypeError: () argument 1 must be set to a ScriptDict object. Got list type instead.");
}

TEST_F(WorldScript, BlueLineAndDragPower)
{
    const Physics::MapBorderSettings before = Physics::mapBorderSettings();
    EXPECT_EQ(eval("Quenlo.setupBlueLine(1, 2, 3, 4, 5)"),
              "TypeError: setupBlueLine() expects 6 arguments of types float, float, float, float, float, float");
    EXPECT_EQ(eval("Quenlo.setupBlueLine(1, 2, 3, 4, 5, 'x')"), "TypeError: () argument 6 must be set to a float");
    EXPECT_EQ(Physics::mapBorderSettings().graceTime, before.graceTime);
    ASSERT_EQ(run("Quenlo.setupBlueLine(100, 2, 3, 0.5, 0.1, 45)"), "");
    EXPECT_EQ(Physics::mapBorderSettings().zoneDistance, 100.f);
    EXPECT_EQ(Physics::mapBorderSettings().escapeAngle, 45.f);
    Physics::setupBlueLine(before);
    EXPECT_EQ(eval("Quenlo.getShipPhysicsDragPower()"), "(2.0, 2.0)");
}

TEST_F(WorldScript, PhysicsManagerHoldsItsNames)
{
    EXPECT_EQ(eval("len([n for n in dir(PhysicsManager) if not n.startswith('__')])"), "147");
    EXPECT_EQ(eval("[n for n in ('rudderAngle', 'setRudderAngle', 'buoyancyWaterline', 'setBuoyancyWaterline', "
                   "'currentBuoyancyRudder', 'setCurrentBuoyancyRudder', 'computeMaxSpeed') if hasattr(PhysicsManager, "
                   "n)]"),
              "['rudderAngle', 'setRudderAngle', 'buoyancyWaterline', 'setBuoyancyWaterline', "
              "'currentBuoyancyRudder', 'computeMaxSpeed']");
}

} // namespace
} // namespace PhysicsScriptTest
