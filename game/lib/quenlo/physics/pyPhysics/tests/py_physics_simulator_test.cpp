#include <gtest/gtest.h>

#include "physics_script_fixture.h"

namespace PhysicsScriptTest {
namespace {

using ScriptHarness::run;

class SimulatorScript : public PhysicsScriptFixture {};

TEST_F(SimulatorScript, ConstructionAndArguments)
{
    EXPECT_EQ(eval("Quenlo.PhysicsSimulator(1)"), "TypeError: PyPhysicsSimulator() takes no arguments.");
    ASSERT_EQ(run("sim = Quenlo.PhysicsSimulator()"), "");
    EXPECT_EQ(eval("type(sim).__name__"), "'PhysicsSimulator'");
    const struct {
        const char* call;
        const char* error;
    } cases[] = {
        {"sim.simulate(0.1, [], 256)", "TypeError: Integer is out of range"},
        {"sim.simulate(0.1, {}, 0)", "TypeError: () argument 2 must be set to a sequence of __int64"},
        {"sim.simulate(0.1, [1, 'x'], 0)", "TypeError: () argument 2 element must be set to a long"},
        {"sim.simulate('x', [], 0)", "TypeError: () argument 1 must be set to a float"},
        {"sim.simulate(0.1, [])",
         "TypeError: simulate() expects 3 arguments of types float, BodyIDsVector, collision_resolution_t"},
        {"sim.apply(1)", "TypeError: apply() takes no arguments."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eval(c.call), c.error) << c.call;
    }
    EXPECT_EQ(eval("sim.simulate(0.1, (), 255), sim.apply(), sim.apply()"), "(None, None, None)");
}

TEST_F(SimulatorScript, ADeletedBodyFailsThePreparation)
{
    makeCube("body");
    ASSERT_EQ(run("sim = Quenlo.PhysicsSimulator()\nPhysicsManager.deletePhysics(body)"), "");
    std::string error;
    const auto lines = errorLines("sim.simulate(0.1, [body], Quenlo.CollisionResolutionType.DEFAULT)", &error);
    EXPECT_EQ(error, "SystemError: error return without exception set");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "pThis->simulate raised a python exception which will not be handled.\n");
    EXPECT_EQ(lines[1], "TypeError: Quenlo.PhysicsSimulationInfo::prepare(): invalid parameters\n");
    EXPECT_EQ(run("sim.apply()"), "");
}

TEST_F(SimulatorScript, ARunMovesBodiesAndTheSecondApplyDoesNothing)
{
    const uint64_t id = makeCube("body");
    ASSERT_EQ(run("PhysicsManager.setup(body, 1000, 0, 0)\n"
                  "m = Math.Matrix()\nm.setTranslate((0, 100, 0))\nPhysicsManager.setWorldMatrix(body, m)\n"
                  "sim = Quenlo.PhysicsSimulator()\n"
                  "sim.simulate(0.25, [body], 0)\nsim.apply()"),
              "");
    const float afterRun = manager().getBodyPhysics(id)->position.y;
    EXPECT_LT(afterRun, 100.f);
    ASSERT_EQ(run("sim.apply()"), "");
    EXPECT_EQ(manager().getBodyPhysics(id)->position.y, afterRun);
}

} // namespace
} // namespace PhysicsScriptTest
