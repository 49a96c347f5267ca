// The Math module's own members (slerp, squad, Plane, PerlinNoise), the
// Orvane unit constants, and the module's contents as a whole.

#include <gtest/gtest.h>

#include "script_test_support.h"

namespace {

using ScriptTest::eval;
using ScriptTest::run;

using ScriptTest::Case;
using ScriptTest::expectAll;

class MathModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(run("import Math, Orvane, math\n"
                      "from Math import Matrix\n"
                      "def rows(m):\n"
                      "    return [[round(m.get(r, c), 5) + 0.0 for c in range(4)] for r in range(4)]\n"
                      "def turned(yaw, pitch=0, roll=0, at=(0, 0, 0)):\n"
                      "    m = Matrix(); m.setRotateYPR((yaw, pitch, roll)); m.translation = at; return m\n"
                      "a = turned(0.2, 0.1, 0, (5, 6, 7)); b = turned(1.2, -0.3, 0.4, (1, 2, 3))\n"),
                  "");
    }
};

TEST_F(MathModuleTest, SlerpAndSquadReturnTheirEndRotations)
{
    expectAll({
        {"rows(Math.slerp(a, b, 0)) == rows(turned(0.2, 0.1))", "True"},
        {"rows(Math.slerp(a, b, 1)) == rows(turned(1.2, -0.3, 0.4))", "True"},
        {"rows(Math.slerp(turned(0.2), turned(0.6), 0.5)) == rows(turned(0.4))", "True"},
        {"rows(Math.slerp(turned(0, at=(1, 1, 1)), turned(0, at=(9, 9, 9)), 0.3)) == rows(Matrix())", "True"},
        {"type(Math.slerp(a, b, 2)).__name__", "'Matrix'"},
        {"Math.slerp(None, b, 0)", "TypeError: () argument 1 must be a MatrixProvider"},
        {"Math.slerp(a, b, 'x')", "TypeError: () argument 3 must be set to a float"},
        {"Math.slerp(a, b)", "TypeError: slerp() expects 3 arguments of types Matrix, Matrix, float"},
        {"rows(Math.squad(turned(0), a, b, turned(2), 0)) == rows(turned(0.2, 0.1))", "True"},
        {"rows(Math.squad(turned(0), a, b, turned(2), 1)) == rows(turned(1.2, -0.3, 0.4))", "True"},
        {"Math.squad(a, b, a, b)",
         "TypeError: squad() expects 5 arguments of types Matrix, Matrix, Matrix, Matrix, float"},
    });
}

TEST_F(MathModuleTest, Plane)
{
    ASSERT_EQ(run("p = Math.Plane(1, 2, 3); fresh = p.intersectRay((1, 2, 3), (0, 1, 0))\n"
                  "p.init((0, 0, 0), (1, 0, 0), (0, 0, 1))"),
              "");
    expectAll({
        {"fresh", "(1, 2, 3)"},
        {"p.intersectRay((0, 5, 0), (0, -1, 0))", "(0, 0, 0)"},
        {"p.intersectRay((0, 5, 0), (0, 2, 0))", "(0, 0, 0)"},
        {"p.intersectRay((0, 5, 0), (1, 0, 0))", "(0, 5, 0)"},
        {"p.init((0, 0, 0), (1, 0, 0))", "TypeError: init() expects 3 arguments of types Vector3, Vector3, Vector3"},
        {"p.init((0, 0, 0), (1, 0, 0), 'x')",
         "TypeError: () argument 3 must be set to a Vector3 or a tuple of 3 floats"},
        {"p.intersectRay((0, 5, 0), (0, -1, 0))", "(0, 0, 0)"},
    });
}

TEST_F(MathModuleTest, PerlinNoise)
{
    ASSERT_EQ(run("n = Math.PerlinNoise('ignored')"), "");
    expectAll({
        {"n.sumHarmonics2((0, 0), 0.5, 3, 4)", "0.5"},
        {"n.sumHarmonics2((3.3, 1.7), 0.5, 1, 0), n.sumHarmonics2((3.3, 1.7), 0.5, 1, -1)", "(0.5, 0.5)"},
        {"n.sumHarmonics2((3.3, 1.7), 0.5, 1, 2.5) == n.sumHarmonics2((3.3, 1.7), 0.5, 1, 3)", "True"},
        {"n.sumHarmonics2((3.3, 1.7), 0.5, 1, 2.5) != n.sumHarmonics2((3.3, 1.7), 0.5, 1, 2)", "True"},
        {"0 < n.sumHarmonics2((3.3, 1.7), 0.5, 1, 1) < 1", "True"},
        {"n.sumHarmonics2((3.3, 1.7), 0.5, 1e30, 1e30) == n.sumHarmonics2((3.3, 1.7), 0.5, 1e30, 2000)", "True"},
        {"n.sumHarmonics2((1, 1), 0.5)",
         "TypeError: sumHarmonics2() expects 4 arguments of types Vector2, float, float, float"},
    });
}

TEST_F(MathModuleTest, UnitConstants)
{
    expectAll({
        {"Orvane.OV_TO_BALLISTIC, Orvane.OV_TO_SHIP", "(30.0, 15.0)"},
        {"Orvane.BALLISTIC_TO_OV", "0.03333333507180214"},
        {"Orvane.SHIP_TO_OV", "0.06666667014360428"},
        {"Orvane.BALLISTIC_TO_OV * Orvane.OV_TO_BALLISTIC", "1.0000000521540642"},
        {"Orvane.SHIP_TO_OV * Orvane.OV_TO_SHIP", "1.0000000521540642"},
    });
}

TEST_F(MathModuleTest, ModuleContents)
{
    EXPECT_EQ(eval("sorted(n for n in dir(Math) if not n.startswith('_'))"),
              "['Matrix', 'MatrixInverse', 'MatrixProduct', 'PerlinNoise', 'Plane', 'Vector2', 'Vector3', 'Vector4', "
              "'Vector4Animation', 'Vector4Combiner', 'Vector4Distance', 'Vector4LFO', 'Vector4MatrixAdaptor', "
              "'Vector4Morph', 'Vector4Product', 'Vector4Shader', 'Vector4Swizzle', 'Vector4Translation', "
              "'getRegister', 'slerp', 'squad']");
}

} // namespace
