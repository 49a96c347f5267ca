#include "pyscript/vector4_provider.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "script_test_support.h"

namespace {

using ScriptTest::eval;
using ScriptTest::run;

using ScriptTest::Case;
using ScriptTest::expectAll;

constexpr const char* kFnMessage = "fn must be set to one of MULTIPLY, DIVIDE, ADD, SUBTRACT, DOT, MIN, or MAX";

class Vector4ProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(run("import Math, math\n"
                      "from Math import *\n"
                      "def rows(provider):\n"
                      "    m = Matrix(provider)\n"
                      "    return [[round(m.get(r, c), 5) + 0.0 for c in range(4)] for r in range(4)]\n"
                      "def placed(x, y, z):\n"
                      "    m = Matrix(); m.setTranslate((x, y, z)); return m\n"),
                  "");
    }
};

TEST_F(Vector4ProviderTest, PlainVectorsBecomeBasicProviders)
{
    ASSERT_EQ(run("p = Vector4Product(); p.a = (1, 2, 3, 4); basic = p.a"), "");
    expectAll({
        {"type(basic).__name__, basic.value", "('Vector4Basic', (1, 2, 3, 4))"},
        {"p.value", "(1, 2, 3, 4)"},
        {"setattr(p, 'a', 'x')", "TypeError: a must be set to a Vector4Provider or None"},
        {"p.a is basic", "True"},
        {"setattr(p, 'value', (1, 1, 1, 1))",
         "TypeError: Sorry, the attribute value in Math.Vector4Product is read-only"},
        {"setattr(basic, 'value', Vector4(5, 6, 7, 8)) or p.value", "(5, 6, 7, 8)"},
        {"setattr(basic, 'value', (1, 2))", "TypeError: value must be set to a Vector4 or tuple of 4 floats"},
        {"Vector4Product().value", "(0, 0, 0, 0)"},
        {"setattr(p, 'b', (2, 2, 2, 2)) or p.value", "(10, 12, 14, 16)"},
        {"setattr(p, 'a', None) or p.value", "(2, 2, 2, 2)"},
        {"Vector4Product(1)", "TypeError: Vector4Product() takes no arguments."},
        {"type(basic)()", "TypeError: Vector4Basic() Cannot directly construct objects of this type"},
    });
}

TEST_F(Vector4ProviderTest, TranslationAndDistance)
{
    expectAll({
        {"Vector4Distance(placed(0, 0, 0), placed(3, 4, 0)).value", "(5, 5, 5, 5)"},
        {"Vector4Distance(None, placed(3, 4, 0)).value", "(5, 5, 5, 5)"},
        {"Vector4Translation(placed(1, 2, 3)).value", "(1, 2, 3, 1)"},
        {"Vector4Translation(None).value", "(0, 0, 0, 1)"},
        {"Vector4Translation(5)", "TypeError: () argument 1 must be set to a MatrixProvider or None"},
        {"Vector4Distance(None, 5)", "TypeError: () argument 2 must be set to a MatrixProvider or None"},
        {"Vector4Distance(None)",
         "TypeError: Vector4Distance() expects 2 arguments of types MatrixProvider, MatrixProvider"},
        {"setattr(Vector4Translation(None), 'source', 1)", "TypeError: source must be set to a MatrixProvider or None"},
    });
}

TEST_F(Vector4ProviderTest, SwizzleWritesOnlyComponentsWithInputs)
{
    ASSERT_EQ(run("s = Vector4Swizzle(); s.y = (7, 8, 9, 10)"), "");
    expectAll({
        {"s.value", "(0, 7, 0, 0)"},
        {"setattr(s, 'w', (1, 0, 0, 0)) or s.value", "(0, 7, 0, 1)"},
        {"s.x, s.w.value", "(None, (1, 0, 0, 0))"},
    });
}

TEST_F(Vector4ProviderTest, CombinerFunctions)
{
    ASSERT_EQ(run("c = Vector4Combiner()\n"
                  "half = c.value\n"
                  "c.a = (1, 2, 3, 4)\n"
                  "onlyA = c.value\n"
                  "c.b = (1, 1, 1, 1)\n"
                  "def using(name, b=None):\n"
                  "    c.fn = name\n"
                  "    if b is not None: c.b = b\n"
                  "    return c.value\n"),
              "");
    expectAll({
        {"half, onlyA, c.fn", "((0, 0, 0, 0), (0, 0, 0, 0), 'ADD')"},
        {"using('ADD'), using('SUBTRACT'), using('MULTIPLY')", "((2, 3, 4, 5), (0, 1, 2, 3), (1, 2, 3, 4))"},
        {"using('DOT')", "(10, 10, 10, 10)"},
        {"using('DIVIDE', (0, 1, 1, 1))", "(inf, 2, 3, 4)"},
        {"using('MIN', (2, 2, float('nan'), 2))", "(1, 2, nan, 2)"},
        {"using('MAX', (2, 2, 2, 2))", "(2, 2, 3, 4)"},
        {"c.fn", "'MAX'"},
    });
    EXPECT_EQ(eval("setattr(c, 'fn', 'Add')"), std::string("ValueError: ") + kFnMessage);
    EXPECT_EQ(eval("setattr(c, 'fn', 2)"), std::string("TypeError: ") + kFnMessage);
    EXPECT_EQ(eval("c.fn"), "'MAX'");
}

TEST_F(Vector4ProviderTest, MatrixAdaptorStyles)
{
    ASSERT_EQ(run("a = Vector4MatrixAdaptor(); a.source = (2, 3, 9, 9)\n"
                  "m = Matrix(); m.setElement(1, 2, 42)\n"
                  "m.set(Vector4MatrixAdaptor())"),
              "");
    expectAll({
        {"a.style, rows(a)",
         "('XY_SCALE', [[2.0, 0.0, 0.0, 0.0], [0.0, 3.0, 0.0, 0.0], [0.0, 0.0, 1.0, 0.0], "
         "[0.0, 0.0, 0.0, 1.0]])"},
        {"m.get(1, 2)", "0.0"},
        {"setattr(a, 'style', 'XYZ_SCALE') or rows(a)[2]", "[0.0, 0.0, 9.0, 0.0]"},
        {"setattr(a, 'style', 'xyz')",
         "ValueError: style must be set to one of XYZ_SCALE, XY_SCALE, X_ROTATE, Y_ROTATE, Z_ROTATE, LOOKAT, or "
         "LOOKAT_SCALEZ"},
    });
    ASSERT_EQ(run("a.style = 'LOOKAT'; a.source = (0, 0, 1, 0); a.position = (5, 0, 0, 0)"), "");
    EXPECT_EQ(eval("rows(a)"),
              "[[1.0, 0.0, 0.0, 0.0], [0.0, 1.0, 0.0, 0.0], [0.0, 0.0, 1.0, 0.0], [5.0, 0.0, 0.0, 1.0]]");
    ASSERT_EQ(run("a.source = (1, 0, 0, 0)"), "");
    EXPECT_EQ(eval("rows(a)[2], rows(a)[3]"), "([1.0, 0.0, 0.0, 0.0], [5.0, 0.0, 0.0, 1.0])");
    // Looking straight up changes the up vector.
    ASSERT_EQ(run("a.source = (0, 2, 0, 0)"), "");
    EXPECT_EQ(eval("rows(a)[:3]"), "[[-1.0, 0.0, 0.0, 0.0], [0.0, 0.0, 1.0, 0.0], [0.0, 1.0, 0.0, 0.0]]");
    ASSERT_EQ(run("a.style = 'LOOKAT_SCALEZ'; a.source = (0, 0, 3, 4)"), "");
    EXPECT_EQ(eval("rows(a)"),
              "[[1.0, 0.0, 0.0, 0.0], [0.0, 1.0, 0.0, 0.0], [0.0, 0.0, 5.0, 0.0], [5.0, 0.0, 0.0, 1.0]]");
    ASSERT_EQ(run("a.style = 'Y_ROTATE'; a.source = (0, math.pi / 2, 0, 0)"), "");
    EXPECT_EQ(eval("rows(a)[0], rows(a)[3]"), "([0.0, 0.0, -1.0, 0.0], [5.0, 0.0, 0.0, 1.0])");
}

TEST_F(Vector4ProviderTest, ProvidersThatContainThemselvesStop)
{
    Logging::testing::ScopedCapture capture;
    ASSERT_EQ(run("loop = Vector4Product(); loop.a = loop; loop.b = loop\n"
                  "adaptor = Vector4MatrixAdaptor(); back = Vector4Translation(adaptor); adaptor.source = back\n"
                  "first = loop.value; second = Matrix(adaptor)"),
              "");
    EXPECT_EQ(capture.matching("a provider contains itself").size(), 1u);
    ASSERT_EQ(run("loop.a = loop.b = adaptor.source = None"), "");
}

} // namespace
