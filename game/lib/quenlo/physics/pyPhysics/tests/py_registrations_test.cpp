#include <gtest/gtest.h>

#include "fake_world.h"
#include "physics_script_fixture.h"
#include "quenlo/physics/pyPhysics/py_ship_motions_motor.h"

namespace PhysicsScriptTest {
namespace {

using ScriptHarness::run;

class RegistrationScript : public PhysicsScriptFixture {};

TEST_F(RegistrationScript, QuenloNamesOfThePhysics)
{
    EXPECT_EQ(eval("[n for n in ('drawHitLocation', 'drawHitLocationMaterial', 'drawCollisionBoxes', "
                   "'drawConvexShapesErrors', 'computeDragCoef', 'computeEnginePower', 'computeMaxSpeed', "
                   "'computeDragCoefA', 'computeEnginePowerA', 'py_createShipPhysics', 'ShipPhysics', "
                   "'py_createBodyPhysics', 'BodyPhysics', 'py_createHitLocation', 'HitLocation', "
                   "'py_createCollisionModel', 'CollisionModel', 'setupBlueLine', 'setPhysicsParams', "
                   "'getShipPhysicsDragPower') if type(getattr(Quenlo, n, None)).__name__ != "
                   "'builtin_function_or_method']"),
              "[]");
    EXPECT_EQ(eval("[n for n in ('BoundingBox', 'ShipMotionsMotor', 'SplashMesh', 'PhysicsSimulator', "
                   "'CollisionResolutionType') if not isinstance(getattr(Quenlo, n, None), type)]"),
              "[]");
    EXPECT_EQ(eval("[getattr(Quenlo, n).__name__ for n in ('SplashMesh', 'PhysicsSimulator', 'BoundingBox')]"),
              "['SplashMesh', 'PhysicsSimulator', 'BoundingBox']");
    EXPECT_EQ(eval("Quenlo.SplashMesh.__module__"), "'Quenlo'");
    EXPECT_EQ(eval("Quenlo.computeMaxSpeed is PhysicsManager.computeMaxSpeed, "
                   "Quenlo.HitLocation is Quenlo.py_createHitLocation"),
              "(False, False)");
    EXPECT_EQ(eval("type(Quenlo.BoundingBox()).__name__"), "'BoundingBox'");
}

TEST_F(RegistrationScript, ShipMotionsMotor)
{
    FakeWorld world;
    TestModel* model = bindModel("model", {});
    model->bounds = BoundingBox{{-5, -2, -40}, {5, 8, 40}};
    ASSERT_EQ(run("motor = Quenlo.ShipMotionsMotor(1, 2)\nM = Math.Matrix()\nM.setTranslate((1, 2, 3))"), "");
    EXPECT_EQ(eval("motor.init(5, 1, True)"), "TypeError: () argument 1 must be set to a PyModel or None");
    EXPECT_EQ(eval("motor.init(model, 1)"), "TypeError: init() expects 3 arguments of types PyModel, float, bool");
    EXPECT_EQ(eval("motor.init(model, 1000, False), motor.init(None, 1000, False)"), "(None, None)");
    EXPECT_EQ(eval("motor.addMotion(2, 0, 0.1, 1, 0)"), "ValueError: invalid ship motion type");
    EXPECT_EQ(eval("motor.addMotion(0, 3, 0.1, 1, 0)"), "ValueError: invalid ship motion axis");
    // Weight 0: matrices pass unchanged.
    EXPECT_EQ(eval("tuple(motor.update(False, False, False, 0.1, 0, M).translation)"), "(1.0, 2.0, 3.0)");
    EXPECT_EQ(eval("motor.shipFrontWaveDist(), motor.shipBackWaveDist()"), "(0.0, 0.0)");
    EXPECT_EQ(eval("motor.setScale(1, 1, 1), motor.addMotion(0, 0, 0.1, 1, 0), motor.reset()"), "(None, None, None)");
}

} // namespace
} // namespace PhysicsScriptTest
