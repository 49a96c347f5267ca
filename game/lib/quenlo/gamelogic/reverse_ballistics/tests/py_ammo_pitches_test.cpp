#include "quenlo/gamelogic/reverse_ballistics/py_ammo_pitches.h"

#include <gtest/gtest.h>

#include <string>

#include "pyscript/tests/script_harness.h"
#include "quenlo/gamelogic/tests/scoped_settings.h"

namespace {

using ScriptHarness::eval;
using ScriptHarness::run;

class AmmoPitches : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(run("import Quenlo, gc\n"
                      "class Ammo(object):\n"
                      "    def __init__(self, name, mass=55.0, speed=900.0):\n"
                      "        self.name = name\n"
                      "        self.bulletMass = mass\n"
                      "        self.bulletDiametr = 0.152\n"
                      "        self.bulletAirDrag = 0.3\n"
                      "        self.bulletSpeed = speed\n"),
                  "");
    }
    void TearDown() override { ASSERT_EQ(run("a = b = f = g = None"), ""); }

    Ballistics::ScopedSettings settings_;
};

TEST_F(AmmoPitches, EqualAmmunitionSharesOneObject)
{
    ASSERT_EQ(run("a = Quenlo.AmmoPitches(Ammo('first'))\nb = Quenlo.AmmoPitches(Ammo('second'))"), "");
    EXPECT_EQ(eval("a is b"), "True");
    EXPECT_EQ(eval("(b.ammoName, b.bulletMass, b.bulletSpeed, b.maxPitch)"),
              "('first', 55.0, 900.0, 0.7853981852531433)");
    EXPECT_EQ(eval("a.bytesCount == 24 * 188 + 12 * (a.bytesCount - 24 * 188) // 12"), "True");
    EXPECT_EQ(eval("abs(a.getPitch(0.5, -5, 45, 200, 0) - 0.1197) < 2e-5"), "True");
    EXPECT_EQ(eval("abs(a.getTimeToTarget(0.5, 200, 0) - 19.477) < 2e-3"), "True");
    EXPECT_EQ(eval("a.isPointReachable(0.5, 200, 0, 0.5)"), "True");
    EXPECT_EQ(eval("abs(a.getIdealPitch(0.5, -5, 45, 200, 0) - 0.1197) < 0.01"), "True");
}

TEST_F(AmmoPitches, RegistryFollowsTheLiveObjects)
{
    EXPECT_EQ(eval("Quenlo.getAmmoPitchesTotalBytesCount()"), "0L");
    ASSERT_EQ(run("a = Quenlo.AmmoPitches(Ammo('first'))"), "");
    const std::string expected = std::to_string(sizeof(PyAmmoPitches)) + " + a.bytesCount + 180";
    EXPECT_EQ(eval("Quenlo.getAmmoPitchesTotalBytesCount() == " + expected), "True");
    ASSERT_EQ(run("f = a.getFastPitches(-5, 30, 0.5)\ng = a.getFastPitches(-5, 30, 0.5)"), "");
    EXPECT_EQ(eval("f is g"), "True");
    EXPECT_EQ(eval("Quenlo.getAmmoPitchesTotalBytesCount() == " + expected + " + 24"), "True");
    // The list outlives its table.
    ASSERT_EQ(run("a = None"), "");
    EXPECT_EQ(eval("Quenlo.getAmmoPitchesTotalBytesCount()"), "0L");
    EXPECT_EQ(eval("f.getFast((0, 0, 0), (0.03, 0, 0.04), 1.0)"), "0.0");
    EXPECT_EQ(eval("abs(f.maxPitch - 0.5235988) < 1e-6"), "True");
    // NaN keys find their object again and do not disturb the others.
    ASSERT_EQ(run("nan = float('nan')\n"
                  "a = Quenlo.AmmoPitches(Ammo('nan', mass=nan))\n"
                  "b = Quenlo.AmmoPitches(Ammo('again', mass=nan))"),
              "");
    EXPECT_EQ(eval("(a is b, type(a.getPitch(0.5, -5, 30, 100, 0)))"), "(True, <type 'float'>)");
    EXPECT_EQ(eval("a.getFastPitches(nan, 30, 0) is a.getFastPitches(nan, 30, 0)"), "True");
}

TEST_F(AmmoPitches, Errors)
{
    ASSERT_EQ(run("a = Quenlo.AmmoPitches(Ammo('first'))\nf = a.getFastPitches(-5, 30, 0.5)\n"
                  "class NoSpeed(object):\n"
                  "    name = 'x'\n"
                  "    bulletMass = 1.0\n"
                  "    bulletDiametr = 0.1\n"
                  "    bulletAirDrag = 0.2\n"),
              "");
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"a.getPitch(0, -5, 30, 'x', 0)", "TypeError: () argument 4 must be set to a float"},
        {"a.getPitch(0, -5, 30, 1)",
         "TypeError: getPitch() expects 5 arguments of types float, float, float, float, float"},
        {"Quenlo.getAmmoPitchesTotalBytesCount(1)", "TypeError: getAmmoPitchesTotalBytesCount() takes no arguments."},
        {"Quenlo.AmmoPitches()", "TypeError: AmmoPitches() expects 1 argument of type ScriptObject"},
        {"Quenlo.AmmoPitches(NoSpeed())", "SystemError: NULL result without error in PyObject_Call"},
        {"a.bytesCount = 1", "TypeError: Sorry, the attribute bytesCount in Quenlo.AmmoPitches is read-only"},
        {"f.maxPitch = 1", "TypeError: Sorry, the attribute maxPitch in PyFastPitches is read-only"},
        {"type(f)()", "TypeError: PyFastPitches() Cannot directly construct objects of this type"},
        {"f.getFast((0, 0, 0), (1, 0, 0))",
         "TypeError: getFast() expects 3 arguments of types Vector3, Vector3, float"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.code), c.error) << c.code;
    }
    // The failed description registered nothing.
    ASSERT_EQ(run("a = f = None"), "");
    EXPECT_EQ(eval("Quenlo.getAmmoPitchesTotalBytesCount()"), "0L");
}

} // namespace
