#include <gtest/gtest.h>

#include <string>

#include "pyscript/tests/script_harness.h"
#include "quenlo/gamelogic/tests/scoped_settings.h"

namespace {

using ScriptHarness::eval;
using ScriptHarness::run;

class TrajectoryFunctions : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(run("import Quenlo, Math"), ""); }

    Ballistics::ScopedSettings settings_;
};

TEST_F(TrajectoryFunctions, ErrorsOfTheTrajectoryFunction)
{
    const struct {
        const char* call;
        const char* error;
    } cases[] = {
        {"Quenlo.ballistics_trajectory(55, 0.152, 0.3, 900, (0, 0, 0), (0, 0, 1), False, 1, None)",
         "RuntimeError: Shoot position (0.000000, 0.000000, 0.000000) Y value (0.000000) less than epsilon "
         "(0.000000)"},
        {"Quenlo.ballistics_trajectory(1, 1, 20, 0, (0, 2.3, 0), (0, -1, 0), False, 1, None)",
         "RuntimeError: Failed to calculate ballistic trajectory"},
        {"Quenlo.ballistics_trajectory(55, 0.152, 0.3, 900, (0, 5, 0), (0, 0, 1), False, 1)",
         "TypeError: ballistics_trajectory() expects between 9 and 10 arguments of types float, float, float, "
         "float, Vector3, Vector3, bool, int, ScriptObject, float"},
        {"Quenlo.ballistics_trajectory(55, 0.152, 'x', 900, (0, 5, 0), (0, 0, 1), False, 1, None)",
         "TypeError: () argument 3 must be set to a float"},
        {"Quenlo.getTrajectoryDist(1)",
         "TypeError: getTrajectoryDist() expects 6 arguments of types float, float, float, float, float, float"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eval(c.call), c.error) << c.call;
    }
}

TEST_F(TrajectoryFunctions, TuplesAndFlattening)
{
    ASSERT_EQ(run("r = Quenlo.ballistics_trajectory(55, 0.152, 0.3, 900, (0, 5, 0), (0, 0.1, 1), False, 1, None)"), "");
    EXPECT_EQ(eval("(len(r), len(r[0]), len(r[1]), len(r[2]))"), "(3, 64, 64, 64)");
    EXPECT_EQ(eval("isinstance(r[0][0], Math.Vector3)"), "True");
    // Heights are flattened from 0 up: 5 shows as ln(6).
    EXPECT_EQ(eval("abs(r[0][0].y - 1.791759) < 1e-5"), "True");
    EXPECT_EQ(eval("abs(r[2][-1] - 19.80204) < 1e-3"), "True");
    // A draft gives the positions alone; a minimum height keeps heights below it.
    EXPECT_EQ(
        eval("len(Quenlo.ballistics_trajectory(55, 0.152, 0.3, 900, (0, 5, 0), (0, 0.1, 1), True, 1, None)) == 64"),
        "True");
    EXPECT_EQ(eval("Quenlo.ballistics_trajectory(55, 0.152, 0.3, 900, (0, 5, 0), (0, 0.1, 1), True, 1, None, "
                   "10.0)[0].y"),
              "5.0");
    ASSERT_EQ(run("Quenlo.setBallisticFlattening(0.0)"), "");
    EXPECT_EQ(eval("Quenlo.ballistics_trajectory(55, 0.152, 0.3, 900, (0, 5, 0), (0, 0.1, 1), True, 1, None)[0].y"),
              "5.0");
    EXPECT_EQ(eval("Quenlo.pyFlattenTrajHeight(7.5, 0)"), "7.5");
    ASSERT_EQ(run("Quenlo.setBallisticFlattening(1.0)"), "");
    EXPECT_EQ(eval("abs(Quenlo.pyFlattenTrajHeight(1.718281828, 0) - 1) < 1e-6"), "True");
    EXPECT_EQ(eval("abs(Quenlo.pyUnflattenTrajHeight(1) - 1.718281828) < 1e-6"), "True");
}

TEST_F(TrajectoryFunctions, TargetsBendOrAreIgnored)
{
    ASSERT_EQ(run("args = (55, 0.152, 0.3, 900, (0, 5, 0), (0, 0.1, 1), True, 1)\n"
                  "plain = Quenlo.ballistics_trajectory(*(args + (None,)))"),
              "");
    for (const char* target : {"'x'", "(1, 2)", "object()"}) {
        EXPECT_EQ(eval(std::string("[tuple(p) for p in Quenlo.ballistics_trajectory(*(args + (") + target +
                       ",)))] == [tuple(p) for p in plain]"),
                  "True")
            << target;
    }
    EXPECT_EQ(eval("[tuple(p) for p in Quenlo.ballistics_trajectory(*(args + (Math.Vector3(0.5, 8, 100),)))] == "
                   "[tuple(p) for p in plain]"),
              "False");
    EXPECT_EQ(eval("[tuple(p) for p in Quenlo.ballistics_trajectory(*(args + ((0.5, 8, 100),)))] == "
                   "[tuple(p) for p in Quenlo.ballistics_trajectory(*(args + (Math.Vector3(0.5, 8, 100),)))]"),
              "True");
}

TEST_F(TrajectoryFunctions, RangeAndScale)
{
    EXPECT_EQ(eval("abs(Quenlo.getTrajectoryDist(55, 0.152, 0.3, 900, 0, 0.1) / 174.48186 - 1) < 1e-4"), "True");
    ASSERT_EQ(run("Quenlo.setBallisticScale(1.0)"), "");
    EXPECT_EQ(eval("Quenlo.getTrajectoryDist(10, 0.1, 0, 1e6, 10, 0)"), "1400.0");
}

TEST_F(TrajectoryFunctions, UnderWater)
{
    EXPECT_EQ(eval("abs(Quenlo.getDistUnderWater(0.5, 100, 0.152, 55, 0.3) / 25.159317 - 1) < 1e-6"), "True");
    EXPECT_EQ(eval("abs(Quenlo.getVeloUnderWater(25.159317, 100, 0.152, 55, 0.3) / 28.768972 - 1) < 1e-6"), "True");
    EXPECT_EQ(eval("abs(Quenlo.getTimeUnderWater(25.159317, 100, 0.152, 55, 0.3) - 0.5) < 1e-6"), "True");
    EXPECT_EQ(eval("[repr(f(25.0, 100, 0.152, 55, 0)) for f in (Quenlo.getDistUnderWater, "
                   "Quenlo.getVeloUnderWater, Quenlo.getTimeUnderWater)]"),
              "['nan', '100.0', 'nan']");
    EXPECT_EQ(eval("Quenlo.getDistUnderWater(1, 2, 3, 4)"),
              "TypeError: getDistUnderWater() expects 5 arguments of types float, float, float, float, float");
}

TEST_F(TrajectoryFunctions, TrajectoryPacks)
{
    ASSERT_EQ(run("tpl = [(0, 0, 0), (1, 1, 0), (2, 0, 0)]"), "");
    EXPECT_EQ(eval("[[tuple(p) for p in t] for t in Quenlo.getRandomTrajPack([(10, 0, 0), (0, 0, 5)], tpl, "
                   "[(14, 0, 0), (2, 0, 5)])]"),
              "[[(10.0, 0.0, 0.0), (12.0, 1.0, 0.0), (14.0, 0.0, 0.0)], "
              "[(0.0, 0.0, 5.0), (1.0, 1.0, 5.0), (2.0, 0.0, 5.0)]]");
    const char* nones[] = {
        "Quenlo.getRandomTrajPack([(0, 0, 0)] * 33, tpl, [(0, 0, 0)] * 33)",
        "Quenlo.getRandomTrajPack([(0, 0, 0)] * 2, tpl, [(0, 0, 0)] * 3)",
        "Quenlo.getRandomTrajPack([], tpl, [])",
        "Quenlo.getRandomTrajPack([(0, 0, 0)], [], [(0, 0, 0)])",
        "Quenlo.getRandomTrajPack(None, tpl, [(0, 0, 0)])",
    };
    for (const char* call : nones) {
        EXPECT_EQ(eval(call), "None") << call;
    }
    // A point that is not one: the wrapper logs, prints and clears the error,
    // and the call fails without one of its own.
    EXPECT_EQ(eval("Quenlo.getRandomTrajPack([(0, 0, 0)], ['x'], [(0, 0, 0)])"),
              "SystemError: error return without exception set");
}

} // namespace
