#include "pyscript/matrix_provider.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "pyscript/matrix_combinators.h"
#include "pyscript/py_matrix.h"
#include "script_test_support.h"

namespace {

using ScriptTest::eval;
using ScriptTest::run;

using ScriptTest::Case;
using ScriptTest::expectAll;

class MatrixProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(run("import Math, math\n"
                      "from Math import Matrix, MatrixProduct, MatrixInverse\n"
                      "def rows(provider):\n"
                      "    m = Matrix(provider)\n"
                      "    return [[round(m.get(r, c), 5) + 0.0 for c in range(4)] for r in range(4)]\n"
                      "def at(provider, point):\n"
                      "    return tuple(round(c, 5) + 0.0 for c in Matrix(provider).applyPoint(point))\n"
                      "move = Matrix(); move.setTranslate((1, 0, 0))\n"
                      "turn = Matrix(); turn.setRotateY(math.pi / 2)\n"),
                  "");
    }
};

TEST_F(MatrixProviderTest, ProductAppliesAFirstThenB)
{
    ASSERT_EQ(run("p = MatrixProduct()\n"
                  "identity = rows(p)\n"
                  "p.b = turn\n"
                  "onlyB = rows(p)\n"
                  "p.a = move"),
              "");
    expectAll({
        {"identity == rows(Matrix())", "True"},
        {"onlyB == rows(turn)", "True"},
        {"at(p, (0, 0, 0))", "(0.0, 0.0, -1.0)"},
        {"p.a is move, p.b is turn", "(True, True)"},
        {"setattr(p, 'a', 1)", "TypeError: a must be set to a MatrixProvider or None"},
        {"p.a is move", "True"},
        {"setattr(p, 'a', None) or p.a", "None"},
        {"MatrixProduct(1)", "TypeError: MatrixProduct() takes no arguments."},
        {"isinstance(p, MatrixProduct), type(p).__name__", "(True, 'MatrixProduct')"},
    });
    // A change to an input shows at the next evaluation.
    ASSERT_EQ(run("p.a = move; move.setTranslate((0, 0, 2))"), "");
    EXPECT_EQ(eval("at(p, (0, 0, 0))"), "(2.0, 0.0, 0.0)");
}

TEST_F(MatrixProviderTest, InverseFallsBackWithoutAnInverse)
{
    ASSERT_EQ(run("i = MatrixInverse(None)\n"
                  "identity = rows(i)\n"
                  "i.source = move"),
              "");
    expectAll({
        {"identity == rows(Matrix())", "True"},
        {"at(i, (0, 0, 0))", "(-1.0, 0.0, 0.0)"},
        {"MatrixInverse(1)", "TypeError: () argument 1 must be set to a MatrixProvider or None"},
        {"MatrixInverse()", "TypeError: MatrixInverse() expects 1 argument of type MatrixProvider"},
        {"setattr(i, 'source', 'x')", "TypeError: source must be set to a MatrixProvider or None"},
        {"Math.MatrixProvider", "AttributeError: 'module' object has no attribute 'MatrixProvider'"},
    });
    ASSERT_EQ(run("flat = Matrix(); flat.setElement(3, 3, 0); i.source = flat\n"
                  "zero = Matrix(); zero.setZero()"),
              "");
    EXPECT_EQ(eval("rows(i) == rows(flat)"), "True");
    ASSERT_EQ(run("i.source = zero"), "");
    EXPECT_EQ(eval("rows(i) == rows(zero)"), "True");
}

TEST_F(MatrixProviderTest, YawAndPitchOfTheZAxis)
{
    PyMatrix* matrix = new PyMatrix;
    float yaw = 1.f;
    float pitch = 1.f;
    EXPECT_EQ(matrix->getYawPitch(yaw, pitch), 0.f);
    EXPECT_EQ(yaw, 0.f);
    EXPECT_EQ(pitch, 0.f);
    matrix->setRow(2, {0, 1, 0, 0});
    EXPECT_FLOAT_EQ(matrix->getYawPitch(yaw, pitch), -std::numbers::pi_v<float> / 2);
    matrix->setRotate(0.5f, 0.25f, 0.f);
    matrix->getYawPitch(yaw, pitch);
    EXPECT_FLOAT_EQ(yaw, 0.5f);
    EXPECT_FLOAT_EQ(pitch, 0.25f);
    Py_DECREF(matrix);
}

TEST_F(MatrixProviderTest, AProductThatContainsItselfStopsAtTheDepthLimit)
{
    Logging::testing::ScopedCapture capture;
    ASSERT_EQ(run("loop = MatrixProduct(); other = MatrixProduct()\n"
                  "loop.a = other; loop.b = loop; other.a = loop; other.b = other\n"
                  "first = Matrix(loop); second = Matrix(loop)"),
              "");
    EXPECT_EQ(capture.matching("a provider contains itself").size(), 1u);
    // Break the cycle so the objects can go.
    ASSERT_EQ(run("loop.a = loop.b = other.a = other.b = None"), "");
}

} // namespace
