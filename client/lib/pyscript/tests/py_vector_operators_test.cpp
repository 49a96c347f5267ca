#include <gtest/gtest.h>

#include "pyscript/py_vector.h"
#include "script_test_support.h"

namespace {

using ScriptTest::eval;
using ScriptTest::run;

using ScriptTest::Case;
using ScriptTest::expectAll;

class PyVectorOperatorsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(run("from Math import Vector2, Vector3, Vector4"), ""); }
};

TEST_F(PyVectorOperatorsTest, Arithmetic)
{
    expectAll({
        {"Vector3(1, 2, 3) + (4, 5, 6)", "(5, 7, 9)"},
        {"(4, 5, 6) + Vector3(1, 2, 3)", "(5, 7, 9)"},
        {"type((4, 5, 6) + Vector3(1, 2, 3)).__name__", "'Vector3'"},
        {"Vector3(1, 2, 3) - (1, 1, 1)", "(0, 1, 2)"},
        {"(1, 1, 1) - Vector3(1, 2, 3)", "(0, -1, -2)"},
        {"Vector3(1, 2, 3) + 5", "TypeError: unsupported operand type(s) for +: 'Math.Vector3' and 'int'"},
        {"Vector3(1, 2, 3) + Vector2(1, 2)",
         "TypeError: unsupported operand type(s) for +: 'Math.Vector3' and 'Math.Vector2'"},
        {"Vector3(1, 0, 0) * Vector3(0, 1, 0)", "(0, 0, 1)"},
        {"Vector3(0, 1, 0) * Vector3(1, 0, 0)", "(0, 0, -1)"},
        {"Vector2(1, 2) * Vector2(1, 2)",
         "TypeError: unsupported operand type(s) for *: 'Math.Vector2' and 'Math.Vector2'"},
        {"Vector4() * Vector4()", "TypeError: unsupported operand type(s) for *: 'Math.Vector4' and 'Math.Vector4'"},
        {"2 * Vector3(1, 2, 3) == Vector3(1, 2, 3) * 2", "True"},
        {"2 / Vector3(1, 2, 3)", "TypeError: unsupported operand type(s) for /: 'int' and 'Math.Vector3'"},
        {"(Vector2(5, 5) / 3).x", "1.6666667461395264"},
        {"(Vector4(5, 5, 5, 5) / 3).x", "1.6666666269302368"},
        {"Vector3(1, 0, 0) / 0", "(inf, nan, nan)"},
        {"-Vector2(1, -2)", "(-1, 2)"},
        {"(lambda v: +v is v)(Vector2(1, 2))", "False"},
        {"+Vector2(1, 2)", "(1, 2)"},
        {"bool(Vector3())", "False"},
        {"bool(Vector3(0, 0, 1e-30))", "False"},
        {"bool(Vector3(0, 0, 0.001))", "True"},
        {"Vector3(1, 2, 3) ** 2", "TypeError: unsupported operand type(s) for ** or pow(): 'Math.Vector3' and 'int'"},
        {"abs(Vector2())", "TypeError: bad operand type for abs(): 'Math.Vector2'"},
    });
}

TEST_F(PyVectorOperatorsTest, InPlaceOperatorsChangeTheVectorItself)
{
    ASSERT_EQ(run("a = Vector3(1, 2, 3)\nb = a\na += (1, 1, 1)\n"), "");
    expectAll({{"b", "(2, 3, 4)"}, {"a is b", "True"}});
    ASSERT_EQ(run("a -= Vector3(1, 1, 1)\na *= 2\n"), "");
    EXPECT_EQ(eval("b"), "(2, 4, 6)");
    ASSERT_EQ(run("c = Vector3(1, 0, 0)\nd = c\nc *= Vector3(0, 1, 0)\n"), "");
    EXPECT_EQ(eval("d"), "(0, 0, 1)");
    ASSERT_EQ(run("e = Vector4(2, 4, 6, 8)\nf = e\ne /= 2\n"), "");
    EXPECT_EQ(eval("f"), "(1, 2, 3, 4)");
    // An operand that does not fit falls back to the plain operator.
    ASSERT_EQ(run("g = Vector2(1, 2)\nh = g\ng += 5\n").substr(0, 9), "TypeError");
    ASSERT_EQ(run("import sys\nsys.allow_nan(0)\nk = Vector3(0, 1, 1)\n"), "");
    EXPECT_EQ(run("k /= 0"), "FloatingPointError: we've got NaN Vector here");
    EXPECT_EQ(eval("k"), "(0, 1, 1)");
    ASSERT_EQ(run("sys.allow_nan(1)"), "");
}

TEST_F(PyVectorOperatorsTest, Comparisons)
{
    expectAll({
        {"Vector3(1, 2, 3) < Vector3(1, 2, 4)", "True"},
        {"Vector3(1, 3, 0) > Vector3(1, 2, 9)", "True"},
        {"Vector3(1, 2, 3) <= Vector3(1, 2, 3)", "True"},
        {"Vector3(1, 2, 3) < Vector3(1, 2, 3)", "False"},
        {"Vector3(1, 2, 3) >= Vector3(1, 2, 3)", "True"},
        {"Vector3(1, 2, 3) == Vector3(1, 2, 3)", "True"},
        {"Vector3(1, 2, 3) != Vector3(1, 2, 3)", "False"},
        {"Vector3(1, 2, 3) == (1, 2, 3)", "False"},
        {"Vector2(1, 2) == Vector3(1, 2, 0)", "False"},
    });
}

TEST_F(PyVectorOperatorsTest, SequenceAccess)
{
    ASSERT_EQ(run("v = Vector3(1, 2, 3)"), "");
    expectAll({
        {"len(v)", "3"},
        {"v[-1]", "3.0"},
        {"v[3]", "IndexError: Vector index out of range"},
        {"v[1:]", "(2, 3)"},
        {"type(v[1:]).__name__", "'Vector2'"},
        {"v[:] is v", "True"},
        {"v[0:1]", "(1.0,)"},
        {"v[2:1]", "()"},
        {"v[5:9]", "()"},
        {"Vector4(1, 2, 3, 4)[1:4]", "(2, 3, 4)"},
        {"type(Vector4(1, 2, 3, 4)[1:4]).__name__", "'Vector3'"},
        {"list(v)", "[1.0, 2.0, 3.0]"},
        {"2 in v", "True"},
        {"7 in v", "False"},
    });
    ASSERT_EQ(run("x, y, z = v"), "");
    EXPECT_EQ(eval("(x, y, z)"), "(1.0, 2.0, 3.0)");
    EXPECT_EQ(run("v[0] = 'a'"), "TypeError: Vector element must be set to a float");
    EXPECT_EQ(run("v[5] = 'a'"), "IndexError: Vector assignment index out of range");
    EXPECT_EQ(run("del v[0]"), "TypeError: Vector elements cannot be deleted");
    ASSERT_EQ(run("v[1] = 7"), "");
    EXPECT_EQ(eval("v"), "(1, 7, 3)");
}

TEST_F(PyVectorOperatorsTest, TextForm)
{
    expectAll({
        {"str(Vector3(1234567, 1e-7, 2.5))", "'(1.23457e+06, 1e-07, 2.5)'"},
        {"repr(Vector3(1, 2.5, 0.1))", "'(1, 2.5, 0.1)'"},
        {"str(Vector2(-0.5, 100000))", "'(-0.5, 100000)'"},
    });
}

} // namespace
