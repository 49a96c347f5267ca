#include <gtest/gtest.h>

#include <string>

#include "pyscript/tests/script_harness.h"
#include "quenlo/gamelogic/tests/scoped_settings.h"

namespace {

using ScriptHarness::eval;
using ScriptHarness::run;

class ShotTrajectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(run("import Quenlo, Math\n"
                      "class Ammo(object):\n"
                      "    bulletMass = 55.0\n"
                      "    bulletDiametr = 0.152\n"
                      "    bulletAirDrag = 0.3\n"
                      "    bulletSpeed = 900.0\n"
                      "def shot(**changes):\n"
                      "    kw = dict(position=(0, 5, 0), direction=(0, 0.1, 1), params=Ammo(), speed=None,\n"
                      "              targetPos=None, shooterHeight=5.0, hitDistance=200.0)\n"
                      "    kw.update(changes)\n"
                      "    return kw\n"),
                  "");
    }

    Ballistics::ScopedSettings settings_;
};

TEST_F(ShotTrajectory, ParameterErrors)
{
    ASSERT_EQ(run("class IntMass(Ammo):\n"
                  "    bulletMass = 10\n"
                  "class NoSpeed(object):\n"
                  "    bulletMass = 55.0\n"
                  "    bulletDiametr = 0.152\n"
                  "    bulletAirDrag = 0.3\n"
                  "noSpeed = shot()\n"
                  "del noSpeed['speed']\n"),
              "");
    const struct {
        const char* call;
        const char* error;
    } cases[] = {
        {"Quenlo.ShotTrajectory()", "AttributeError: position.y is too low: 0.000000"},
        {"Quenlo.estimateTrajectoryTime()", "AttributeError: position.y is too low: 0.000000"},
        {"Quenlo.ShotTrajectory(**noSpeed)", "TypeError: Quenlo: parameter speed is required"},
        {"Quenlo.ShotTrajectory(**shot(params=IntMass()))", "RuntimeError: bulletMass wrong type"},
        {"Quenlo.ShotTrajectory(**shot(params=NoSpeed()))",
         "AttributeError: 'NoSpeed' object has no attribute 'bulletSpeed'"},
        {"Quenlo.ShotTrajectory(**shot(params=None))", "TypeError: Quenlo: parameter params is required"},
        {"Quenlo.ShotTrajectory(**shot(speed='fast'))", "TypeError:  must be set to a float"},
        {"Quenlo.ShotTrajectory(**shot(timeLeft='x'))", "RuntimeError: timeLeft Script::setData fail"},
        {"Quenlo.ShotTrajectory(**shot(hitDistance='x'))", "TypeError: hitDistance must be set to a float"},
        {"Quenlo.ShotTrajectory(**shot(position=(0, 2.3, 0), direction=(0, -1, 0), speed=0, "
         "params=type('A', (object,), dict(bulletMass=1.0, bulletDiametr=1.0, bulletAirDrag=20.0, "
         "bulletSpeed=0.0))()))",
         "RuntimeError: Oversize of vs array (1024): Arguments: mass:1.000000, d:1.000000, airDragCoeff:20.000000, "
         "v:0.000000, pos:(0.000000, 2.300000, 0.000000), dir:(0.000000, -1.000000, 0.000000), draft:0\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eval(c.call), c.error) << c.call;
    }
    // A shooter height that is missing is reported, and no object is made.
    ASSERT_EQ(run("noHeight = shot()\ndel noHeight['shooterHeight']"), "");
    EXPECT_EQ(eval("Quenlo.ShotTrajectory(**noHeight)"), "TypeError: Quenlo: parameter shooterHeight is required");
}

TEST_F(ShotTrajectory, ReplayOverTime)
{
    ASSERT_EQ(run("t = Quenlo.ShotTrajectory(**shot())"), "");
    EXPECT_EQ(eval("(t.isFinished, t.truePosition.y, t.truePitch > 0, t.speed)"), "(False, 5.0, True, 900.0)");
    EXPECT_EQ(eval("abs(t.timeLeft - 19.80204) < 1e-3"), "True");
    EXPECT_EQ(eval("t.position.y == t.truePosition.y"), "True");
    EXPECT_EQ(eval("t.update(1.0)"), "None");
    EXPECT_EQ(eval("t.truePosition.y > 5 and t.position.y < t.truePosition.y"), "True");
    EXPECT_EQ(eval("0 < t.flatteningMinHeight < 5 and 0 < t.remainingHitDistance < 200"), "True");
    EXPECT_EQ(eval("t.update(1000.0)"), "None");
    EXPECT_EQ(eval("(t.isFinished, t.timeLeft, t.truePosition.y, t.remainingHitDistance, t.flatteningMinHeight)"),
              "(True, 0.0, 0.0, 0.0, 0.0)");
    EXPECT_EQ(eval("abs(t.truePosition.z - 203.98999) < 1e-2"), "True");
    EXPECT_EQ(eval("t.update()"), "TypeError: update() expects 1 argument of type float");
    EXPECT_EQ(eval("repr(t).startswith('Quenlo.ShotTrajectory at 0x')"), "True");
}

TEST_F(ShotTrajectory, AttributesAreReadOnly)
{
    ASSERT_EQ(run("t = Quenlo.ShotTrajectory(**shot())"), "");
    for (const char* name : {"isFinished", "truePosition", "trueDirection", "truePitch", "position", "direction",
                             "flatteningMinHeight", "remainingHitDistance", "timeLeft", "speed"}) {
        EXPECT_EQ(run(std::string("t.") + name + " = 1"),
                  std::string("TypeError: Sorry, the attribute ") + name + " in Quenlo.ShotTrajectory is read-only");
    }
}

TEST_F(ShotTrajectory, StretchedToTheTimeLeftAndEstimated)
{
    EXPECT_EQ(eval("abs(Quenlo.estimateTrajectoryTime(**shot()) - 19.80204) < 1e-3"), "True");
    // Every time is scaled by one single-precision factor.
    EXPECT_EQ(eval("abs(Quenlo.estimateTrajectoryTime(**shot(timeLeft=10)) - 10) < 2e-6"), "True");
    ASSERT_EQ(run("t = Quenlo.ShotTrajectory(**shot(timeLeft=10))"), "");
    EXPECT_EQ(eval("abs(t.timeLeft - 10) < 2e-6"), "True");
    // "speed" replaces the ammunition's speed.
    EXPECT_EQ(eval("Quenlo.estimateTrajectoryTime(**shot(speed=500)) < 19"), "True");
}

TEST_F(ShotTrajectory, WithoutFlatteningTheShownPathIsTheTruePath)
{
    ASSERT_EQ(run("Quenlo.setBallisticFlattening(0.0)\n"
                  "t = Quenlo.ShotTrajectory(**shot(hitDistance=0.0))\n"
                  "t.update(2.5)"),
              "");
    EXPECT_EQ(eval("tuple(t.position) == tuple(t.truePosition)"), "True");
    EXPECT_EQ(eval("tuple(t.direction) == tuple(t.trueDirection)"), "True");
    EXPECT_EQ(eval("t.flatteningMinHeight"), "0.0");
}

TEST_F(ShotTrajectory, TargetBendsThePath)
{
    ASSERT_EQ(run("t = Quenlo.ShotTrajectory(**shot(targetPos=(3.0, 0.0, 150.0)))\nt.update(1000)"), "");
    // The bent path ends further to the side than the straight one.
    EXPECT_EQ(eval("t.truePosition.x > 2.0"), "True");
}

} // namespace
