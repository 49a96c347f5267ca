#include "quenlo/py_mathemagic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cstdmf/tests/app_log_capture.h"
#include "pyscript/tests/script_harness.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2 * kPi;

TEST(MathemagicAngles, WrapAndAlign)
{
    EXPECT_DOUBLE_EQ(pyMathemagic::wrapAngle(-0.5), kTwoPi - 0.5);
    EXPECT_DOUBLE_EQ(pyMathemagic::wrapAngle(kTwoPi * 3 + 1), 1.0);
    EXPECT_EQ(pyMathemagic::wrapAngle(0.0), 0.0);
    // Beyond the 64-bit range the product is used as it is.
    EXPECT_TRUE(std::isfinite(pyMathemagic::wrapAngle(1e30)));
    EXPECT_TRUE(std::isnan(pyMathemagic::wrapAngle(NAN)));

    const auto aligned = pyMathemagic::alignAngles(0.1, 6.0);
    EXPECT_DOUBLE_EQ(aligned.first, 0.1);
    EXPECT_DOUBLE_EQ(aligned.second, 6.0 - kTwoPi);
    const auto ascend = pyMathemagic::alignAnglesAscend(6.0, 0.1);
    EXPECT_DOUBLE_EQ(ascend.first, 6.0);
    EXPECT_DOUBLE_EQ(ascend.second, 0.1 + kTwoPi);
    EXPECT_NEAR(pyMathemagic::angleDistance(0.1, kTwoPi - 0.1), 0.2, 1e-12);
}

TEST(MathemagicAngles, SectorsIncludeTheirBordersAndWrapThroughZero)
{
    struct Case {
        double angle, start, end;
        bool inside;
    } cases[] = {
        {kPi, 3 * kPi / 2, kPi / 2, false},
        {0.0, 3 * kPi / 2, kPi / 2, true},
        {kPi / 2, 0.0, kPi / 2, true},
        {0.0, 0.0, kPi / 2, true},
        {1.0, 1.0, 1.0, true},
        {1.1, 1.0, 1.0, false},
        {7.0, 0.0, kPi / 2, true},
        {-0.1, 0.0, kPi / 2, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pyMathemagic::isAngleInSector(c.angle, c.start, c.end), c.inside)
            << c.angle << " in (" << c.start << ", " << c.end << ")";
    }
}

TEST(MathemagicAngles, AverageOfNoPointsIsTheOrigin)
{
    EXPECT_EQ(pyMathemagic::averagePoint3D({}), Vector3(0, 0, 0));
    EXPECT_EQ(pyMathemagic::averagePoint3D({{1, 2, 3}, {3, 4, 5}}), Vector3(2, 3, 4));
    EXPECT_EQ(pyMathemagic::averagePoint2D({{1, 2}, {3, 6}, {2, 1}}), Vector2(2, 3));
}

// Each row is a script expression that must be true.
class MathemagicScript : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ScriptHarness::run("import Math, math\npi = math.pi"), ""); }

    static void expectTrue(const std::vector<std::string>& expressions)
    {
        ASSERT_EQ(ScriptHarness::run("def near(a, b, tol=1e-9):\n"
                                     "    if isinstance(a, tuple): return all(near(x, y, tol) for x, y in zip(a, b))\n"
                                     "    if hasattr(a, 'x') and hasattr(a, 'z'):\n"
                                     "        return near((a.x, a.y, a.z), b, tol)\n"
                                     "    return abs(a - b) <= tol\n"),
                  "");
        for (const std::string& expression : expressions) {
            EXPECT_EQ(ScriptHarness::eval("bool(" + expression + ")"), "True") << expression;
        }
    }
};

TEST_F(MathemagicScript, AngleAndValueFunctions)
{
    expectTrue({
        "near(Math.normaliseAngle(-0.5), 2 * pi - 0.5)",
        "near(Math.normaliseAngle(4, False), 4 - 2 * pi)",
        "Math.normaliseAngle(pi, False) == pi",
        "near(Math.normaliseAngle(7, 'true'), 7 - 2 * pi)",
        "near(Math.normaliseAngles(0.1, 6.0), (0.1, 6.0 - 2 * pi))",
        "near(Math.normaliseAnglesAscend(6.0, 0.1), (6.0, 0.1 + 2 * pi))",
        "near(Math.rotateAngle(0.1, 6.0, 1), 1.1)",
        "Math.rotateAngle(0.1, 6.0, -1) == 6.0",
        "Math.rotateAngle(7, 1, 0) == 7",
        "Math.angleInSector(pi, 3 * pi / 2, pi / 2) is False",
        "Math.clampAngleToSector(pi, 0, pi / 2) == pi / 2",
        "Math.clampAngleToSector(7, 0, pi / 2) == 7",
        "Math.changeValueAbs(0, -10, 3) == -3",
        "Math.changeValue(0, 10, -1) == 0",
        "Math.changeValue(0, 10, 15) == 10",
        "near(Math.changeValue(0, 10, 4), 4)",
        "Math.decay(10, 0, 1, 1) == 5",
        "Math.decay(10, 0, 0, 1) == 0",
        "Math.decay(10, 0, float('nan'), 1) == 0",
        "near(Math.angleDiff(0.1, 2 * pi - 0.1), 0.2)",
        "near(Math.lerpAngles(0.1, 2 * pi - 0.1, 0.5), 0)",
        "near(Math.changeAngle(0.1, 2 * pi - 0.1, 0.1), 0)",
        "near(Math.changeAngle(0, 1, 5), 1)",
        "near(Math.clampAngle(2, 0, 1), 1)",
        "near(Math.clampAngle(0.5, 0, 1), 0.5)",
        "near(Math.angleBetweenVectors((1, 5, 0), (0, 0, -1)), pi / 2, 1e-6)",
        "near(Math.getDirectionFromYaw(pi / 2), (1, 0, 0), 1e-6)",
        "near(Math.getDirectionFromYawPitch(0, pi / 2), (0, 1, 0), 1e-6)",
        "near(Math.averagePoint3D([(0, 0, 0), Math.Vector3(2, 4, 6)]), (1, 2, 3))",
        "near(Math.averagePoint3D(()), (0, 0, 0))",
        "(lambda v: (v.x, v.y))(Math.averagePoint2D([(1, 2), (3, 4)])) == (2, 3)",
        "type(Math.averagePoint2D([(1, 2)])) is type(Math.Vector2(0, 0))",
    });
}

TEST_F(MathemagicScript, BothNamesShareOneWrapper)
{
    const char* pairs[][2] = {{"decay", "pyDecay"},
                              {"changeValue", "pyChangeValue"},
                              {"changeValueAbs", "pyChangeValueAbs"},
                              {"averagePoint3D", "pyAveragePoint3D"},
                              {"averagePoint2D", "pyAveragePoint2D"},
                              {"normaliseAngle", "pyNormaliseAngle"},
                              {"normaliseAngles", "pyNormaliseAngles"},
                              {"normaliseAnglesAscend", "pyNormaliseAnglesAscend"},
                              {"angleInSector", "pyAngleInSector"},
                              {"angleDiff", "pyAngleDiff"},
                              {"lerpAngles", "pyLerpAngles"},
                              {"changeAngle", "pyChangeAngle"},
                              {"rotateAngle", "pyRotateAngle"},
                              {"clampAngle", "pyClampAngle"},
                              {"clampAngleToSector", "pyClampAngleToSector"},
                              {"angleBetweenVectors", "pyAngleBetweenVectors"}};
    for (const auto& pair : pairs) {
        const std::string shortName = std::string("Math.") + pair[0];
        const std::string pyName = std::string("Math.") + pair[1];
        EXPECT_EQ(ScriptHarness::eval(shortName + "()"), ScriptHarness::eval(pyName + "()")) << pair[0];
        EXPECT_EQ(ScriptHarness::eval(shortName + ".__doc__"), "None");
        EXPECT_EQ(ScriptHarness::eval(pyName + ".__doc__"), "None");
    }
    EXPECT_EQ(ScriptHarness::eval("Math.decay(10, 0, 1, 1) == Math.pyDecay(10, 0, 1, 1)"), "True");
    EXPECT_EQ(ScriptHarness::eval("hasattr(Math, 'getDirectionFromYaw')"), "True");
    EXPECT_EQ(ScriptHarness::eval("hasattr(Math, 'getDirectionFromYawPitch')"), "True");
    EXPECT_EQ(ScriptHarness::eval("hasattr(Math, 'pyGetDirectionFromYaw')"), "False");
}

TEST_F(MathemagicScript, ArgumentErrors)
{
    struct Case {
        const char* expression;
        const char* error;
    } cases[] = {
        {"Math.decay(1, 2, 3)", "TypeError: pyDecay() expects 4 arguments of types double, double, double, double"},
        {"Math.pyNormaliseAngle(1, True, 3)",
         "TypeError: pyNormaliseAngle() expects between 1 and 2 arguments of types double, bool"},
        {"Math.normaliseAngle(1, 5.5)", "TypeError: () argument 2 optionally must be set to a bool"},
        {"Math.decay(1, 'x', 3, 4)", "TypeError: () argument 2 must be set to a float"},
        {"Math.getDirectionFromYaw()", "TypeError: getDirectionFromYaw() expects 1 argument of type float"},
        {"Math.getDirectionFromYaw('x')", "TypeError: () argument 1 must be set to a float"},
        {"Math.averagePoint3D({})", "TypeError: () argument 1 must be set to a sequence of class Vector3"},
        {"Math.averagePoint3D(5)", "TypeError: () argument 1 must be set to a sequence of class Vector3"},
        {"Math.averagePoint3D([(1, 2, 3), 5])",
         "TypeError: () argument 1 element must be set to a Vector3 or a tuple of 3 floats"},
        {"Math.averagePoint2D([(1, 2, 3)])",
         "TypeError: () argument 1 element must be set to a Vector2 or tuple of 2 floats"},
        {"Math.averagePoint2D('ab')", "TypeError: () argument 1 element must be set to a Vector2 or tuple of 2 floats"},
        {"Math.pyAveragePoint2D()", "TypeError: pyAveragePoint2D() expects 1 argument of type OV::vector< Vector2 >"},
        {"Math.pyAngleBetweenVectors(1)",
         "TypeError: pyAngleBetweenVectors() expects 2 arguments of types Vector3, Vector3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScriptHarness::eval(c.expression), c.error) << c.expression;
    }
}

TEST_F(MathemagicScript, OldStyleInstancesNeedGetItem)
{
    ASSERT_EQ(ScriptHarness::run("class Bare: pass\n"
                                 "class Points:\n"
                                 "    def __len__(self): return 2\n"
                                 "    def __getitem__(self, i): return (i, 0, 0)\n"),
              "");
    EXPECT_EQ(ScriptHarness::eval("Math.averagePoint3D(Bare())"),
              "TypeError: () argument 1 must be set to a sequence of class Vector3");
    EXPECT_EQ(ScriptHarness::eval("Math.averagePoint3D(Points()).x"), "0.5");
}

TEST_F(MathemagicScript, DistancesAndProjections)
{
    expectTrue({
        "near(Math.reflectRay((1, -1, 0), (0, 1, 0)), (1, 1, 0))",
        "near(Math.projectionToSegment((5, 0, 0), (0, 0, 0), (1, 0, 0)), (1, 0, 0))",
        "near(Math.projectionToSegment((5, 3, 0), (2, 2, 2), (2, 2, 2)), (2, 2, 2))",
        "Math.distToSegmentSqr((0, 2, 0), (-1, 0, 0), (1, 0, 0)) == 4",
        "Math.distToSegment((0, 2, 0), (-1, 0, 0), (1, 0, 0)) == 2",
        "Math.distToSegment((5, 0, 0), (-1, 0, 0), (1, 0, 0)) == 4",
        "Math.distToLine((5, 3, 0), (-1, 0, 0), (1, 0, 0)) == 3",
        "Math.distToLine((3, 4, 0), (0, 0, 0), (0, 0, 0)) == 5",
        "near(Math.distanceBetweenSegments((-1, 0, 0), (1, 0, 0), (0, 1, -1), (0, 1, 1)), 2 ** 0.5, 1e-6)",
        "near(Math.distanceBetweenSegmentsAndClosestPoints((-1, 0, 0), (1, 0, 0), (0, 1, -1), (0, 1, 1)),"
        " (1, (0, 0, 0), (0, 1, 0)), 1e-6)",
        "near(Math.distanceBetweenLinesAndClosestPoints((0, 0, 0), (1, 0, 0), (0, 2, 0), (1, 2, 0)),"
        " (2, (0, 0, 0), (0, 2, 0)), 1e-6)",
        "near(Math.getFarthestPointOnSphereAndRay((0, 0, 10), 1, (0, 0, 0), (0, 0, 1)), (0, 0, 11), 1e-5)",
        "Math.getFarthestPointOnSphereAndRay((0, 0, 10), 1, (0, 0, 20), (0, 0, 1)) is None",
        "Math.getFarthestPointOnSphereAndRay((5, 0, 10), 1, (0, 0, 0), (0, 0, 1)) is None",
        "near(Math.lineSphereIntersectByVec((0, 0, 10), 1, (0, 0, 1)), (9, 11), 1e-5)",
        "Math.lineSphereIntersectByVec((0, 0, 10), 0, (0, 0, 1)) == (10,)",
        "Math.lineSphereIntersectByVec((5, 0, 10), 1, (0, 0, 1)) == ()",
        "[tuple(near(p, q, 1e-5) for p, q in zip(Math.segmentSphereIntersectionPoints((0, 0, 0), 1, (-2, 0, 0),"
        " (2, 0, 0)), [(1, 0, 0), (-1, 0, 0)]))] == [(True, True)]",
        "len(Math.segmentSphereIntersectionPoints((0, 0, 0), 1, (0, 0, 0), (2, 0, 0))) == 1",
        "Math.segmentSphereIntersectionPoints((0, 0, 0), 1, (2, 0, 0), (2, 0, 0)) == []",
        "near(Math.getYPlaneIntersectionPoint((0, 10, 0), (0, -1, 1)), (0, 0, 10))",
        "near(Math.getYPlaneIntersectionPoint((0, 10, 0), (1, 0, 0)), (0, 0, 0))",
        "near(Math.getYPlaneIntersectionPoint((0, 10, 0), (0, -1, 0), 4), (0, 4, 0))",
        "near(Math.intersectsCylinder(1, (0, 0, 0), 2, (0, 1, -5), (0, 0, 1))[1], (0, 1, -1), 1e-5)",
        "Math.intersectsCylinder(1, (0, 0, 0), 2, (0, 1, -5), (0, 0, 1))[0] is True",
        "near(Math.intersectsCylinder(1, (0, 0, 0), 2, (0, 1, 0), (0, 0, 1))[1], (0, 1, 0))",
        "Math.intersectsCylinder(1, (0, 0, 0), 2, (0, 5, -5), (0, 0, 1))[0] is False",
    });
    EXPECT_EQ(ScriptHarness::eval("Math.pyDistanceBetweenSegmentsAndClosestPoints.__doc__"),
              "'Return min distance between segments in 3D, and closest points on segments.'");
    EXPECT_EQ(ScriptHarness::eval("Math.distanceBetweenSegmentsAndClosestPoints.__doc__"), "None");
    EXPECT_EQ(ScriptHarness::eval("Math.pyDistanceBetweenLinesAndClosestPoints.__doc__"),
              "'Return min distance between lines in 3D, and closest points on lines.'");
    EXPECT_EQ(ScriptHarness::eval("Math.getYPlaneIntersectionPoint((0, 0, 0), (0, 1, 0), 'x')"),
              "TypeError: () argument 3 optionally must be set to a float");
}

TEST_F(MathemagicScript, Intersections)
{
    expectTrue({
        "near(Math.rayIntersection2D((0, 0, 0), (1, 0, 0), (5, 0, -5), (0, 0, 1)), (5, 0, 0))",
        "near(Math.rayIntersection2D((0, 3, 0), (1, 3, 0), (5, 7, -5), (0, 7, 1)), (5, 0, 0))",
        "Math.rayIntersection2D((0, 0, 0), (1, 0, 0), (5, 0, 5), (0, 0, 1)) is None",
        "Math.rayIntersection2D((0, 0, 0), (1, 0, 0), (5, 0, 5), (1, 0, 0)) is None",
        "Math.segmentSegmentIntersect1D(0, 1, 1, 2) is True",
        "Math.segmentSegmentIntersect1D(0, 1, 1.5, 2) is False",
        "Math.segmentSegmentIntersect1D(1, 0, 0.5, 3) is True",
        "(lambda v: (v.x, v.y))(Math.segmentSegmentIntersection2D((0, 0), (2, 2), (0, 2), (2, 0))) == (1, 1)",
        "(lambda v: (v.x, v.y))(Math.segmentSegmentIntersection2D((0, 0), (2, 2), (2, 2), (3, 0))) == (2, 2)",
        "Math.segmentSegmentIntersection2D((0, 0), (2, 0), (1, 0), (3, 0)) is None",
        "near(Math.segmentSegmentIntersection3D((0, 7, 0), (2, 7, 2), (0, 3, 2), (2, 3, 0)), (1, 0, 1))",
        "near(Math.lineLineIntersection2D((0, 0, 0), (1, 0, 0), (5, 0, -1), (5, 0, 1)), (5, 0, 0))",
        "Math.lineLineIntersection2D((0, 0, 0), (1, 0, 0), (0, 0, 1), (1, 0, 1)) is None",
        "near(Math.movingSegmentsIntersection2D((0, 0, -10), (0, 0, -8), 1, (-10, 0, 0), (-8, 0, 0), 1),"
        " (0, 0, 0), 1e-5)",
        "Math.movingSegmentsIntersection2D((0, 0, -10), (0, 0, -8), 1, (-10, 0, 0), (-8, 0, 0), 2) is None",
        "Math.movingSegmentsIntersection2D((0, 0, -10), (0, 0, -8), 1, (-10, 0, 0), (-8, 0, 0), 1, 9) is None",
        "near(Math.getInterceptPoint2D((0, 0, 0), 10, (0, 0, 100), (5, 0, 0)), (57.735, 0, 100), 1e-3)",
        "Math.getInterceptPoint2D((0, 0, 0), 10, (0, 0, 100), (10, 0, 0)) is None",
        "near(Math.getInterceptPoint2D((0, 0, 0), 10, (0, 3, 100), (0, 0, 0)), (0, 3, 100))",
        "near(Math.getInterceptPoint3D((0, 0, 0), 10, (0, 3, 100), (0, 0, 0)), (0, 3, 100))",
        "near(Math.getInterceptPoint3D((0, 0, 0), 10, (0, 0, 100), (5, 0, 0), None), (57.735, 0, 100), 1e-3)",
        "Math.checkPointInPolygon((5, 0, 5), [(0, 0, 0), (10, 0, 0), (10, 0, 10), (0, 0, 10)]) is True",
        "Math.checkPointInPolygon((15, 0, 5), [(0, 0, 0), (10, 0, 0), (10, 0, 10), (0, 0, 10)]) is False",
        "Math.checkPointInPolygon((5, 0, 5), [(0, 0, 0), (10, 0, 0)]) is False",
    });
}

TEST_F(MathemagicScript, AnUnreadableDepthEndsInTheUnhandledErrorLog)
{
    OVTest::AppLogCapture capture;
    EXPECT_EQ(ScriptHarness::eval("Math.getInterceptPoint3D((0, 0, 0), 10, (0, 0, 100), (5, 0, 5), 'x')"),
              "SystemError: error return without exception set");
    bool logged = false;
    for (const auto& record : capture.records()) {
        logged = logged || (record.level == Logging::Level::Error &&
                            record.text.find("pyGetInterceptPoint3D raised a python exception which will not be "
                                             "handled.") != std::string::npos);
    }
    EXPECT_TRUE(logged);
}

TEST_F(MathemagicScript, BorderClampingAndSectors)
{
    ASSERT_EQ(ScriptHarness::run("borders = [(10, 10, 10), (-10, -10, -10)]"), "");
    expectTrue({
        "near(Math.clampByBorders((20, 0, -30), borders), (10, 0, -10))",
        "near(Math.clampByBorders((1, 2, 3), (Math.Vector3(10, 10, 10), (-10, -10, -10))), (1, 2, 3))",
        "[near(p, q) for p, q in zip(Math.clampSectorByBorders((-20, 0, 0), (20, 0, 0), borders),"
        " [(-10, 0, 0), (10, 0, 0)])] == [True, True]",
        "[near(p, q) for p, q in zip(Math.clampSectorByBorders((0, 0, 0), (5, 0, 0), borders),"
        " [(0, 0, 0), (5, 0, 0)])] == [True, True]",
        "Math.clampSectorByBorders((20, 0, 20), (30, 0, 20), borders) == [None, None]",
        "near(Math.clampByBordersWithDirection2D((20, 5, 0), (0, 5, 0), borders), (10, 5, 0))",
        "near(Math.clampByBordersWithDirection2D((20, 0, 20), (0, 0, 0), borders), (10, 0, 10))",
        "near(Math.clampByBordersWithDirection2D((20, 0, 40), (0, 0, 0), borders), (5, 0, 10))",
        "near(Math.clampByBordersWithDirection2D((1, 50, 2), (0, 0, 0), borders), (1, 50, 2))",
        "near(Math.clampByBordersWithDirection2D((20, 0, 0), (20, 0, 0), borders), (20, 0, 0))",
        "[(round(v.x, 5), round(v.y, 5)) for v in Math.invertSectors([])] == [(0, round(2 * pi, 5))]",
        "[near((v.x, v.y), w, 1e-5) for v, w in zip(Math.invertSectors([(0, pi / 2), (pi, 3 * pi / 2)], 0.1),"
        " [(pi / 2 - 0.1, pi + 0.1), (3 * pi / 2 - 0.1, 2 * pi + 0.1)])] == [True, True]",
    });
    struct Case {
        const char* expression;
        const char* error;
    } cases[] = {
        {"Math.clampByBorders((0, 0, 0), [(10, 10, 10), 5])",
         "TypeError: () argument 2 element must be set to a Vector3 or a tuple of 3 floats"},
        {"Math.clampByBorders((0, 0, 0), [(10, 10, 10)])",
         "TypeError: () argument 2 must hold the upper and the lower corner"},
        {"Math.clampSectorByBorders((0, 0, 0), (1, 0, 0), [])",
         "TypeError: () argument 3 must hold the upper and the lower corner"},
        {"Math.clampByBordersWithDirection2D((0, 0, 0), (1, 0, 0), [(1, 1, 1)])",
         "TypeError: () argument 3 must hold the upper and the lower corner"},
        {"Math.invertSectors([(0, 1, 2)])",
         "TypeError: () argument 1 element must be set to a Vector2 or tuple of 2 floats"},
        {"Math.invertSectors([], 'x')", "TypeError: () argument 2 optionally must be set to a float"},
        {"Math.pyInvertSectors()",
         "TypeError: pyInvertSectors() expects between 1 and 2 arguments of types OV::vector< Vector2 >, float"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScriptHarness::eval(c.expression), c.error) << c.expression;
    }
}

} // namespace
