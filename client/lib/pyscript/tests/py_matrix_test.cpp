#include "pyscript/py_matrix.h"

#include <gtest/gtest.h>

#include "script_test_support.h"

namespace {

using ScriptTest::eval;
using ScriptTest::run;

using ScriptTest::Case;
using ScriptTest::expectAll;

class PyMatrixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(run("import Math, struct, math, cPickle\n"
                      "from Math import Matrix, Vector3, Vector4\n"
                      "def rows(m):\n"
                      "    return [[round(m.get(r, c), 5) + 0.0 for c in range(4)] for r in range(4)]\n"
                      "def near(a, b, e=1e-6):\n"
                      "    return all(abs(x - y) <= e for x, y in zip(a, b))\n"),
                  "");
    }
};

TEST_F(PyMatrixTest, ConstructionCopiesAProviderOnce)
{
    expectAll({
        {"rows(Matrix()) == rows(Matrix(Matrix()))", "True"},
        {"Matrix().get(0, 0), Matrix().get(0, 1), Matrix().get(3, 3)", "(1.0, 0.0, 1.0)"},
        {"Matrix(None)", "TypeError: Math.Matrix(): Expected an optional MatrixProvider"},
        {"Matrix(1)", "TypeError: Math.Matrix(): Expected an optional MatrixProvider"},
        {"Matrix(Matrix(), Matrix())", "TypeError: Math.Matrix(): Expected an optional MatrixProvider"},
        {"Matrix(extra=1).get(2, 2)", "1.0"},
        {"type(Matrix()).__name__, type(Matrix()).__module__", "('Matrix', 'Math')"},
        {"repr(Matrix())[:15]", "'Math.Matrix at '"},
    });
    ASSERT_EQ(run("source = Matrix(); source.setTranslate((1, 2, 3)); copy = Matrix(source)\n"
                  "source.setTranslate((4, 5, 6))"),
              "");
    expectAll({{"copy.translation", "(1, 2, 3)"}, {"source.translation", "(4, 5, 6)"}});
    EXPECT_EQ(run("class Mine(Matrix): pass").substr(0, 10), "TypeError:");
}

TEST_F(PyMatrixTest, RotationsAndAngles)
{
    ASSERT_EQ(run("m = Matrix(); m.setRotateYPR((0.3, 0.2, 0.1))\n"
                  "p = Matrix(); p.setPosRotateRPY((1, 2, 3), (0.1, 0.2, 0.3))\n"
                  "moved = p.translation; p.translation = (0, 0, 0)\n"
                  "x = Matrix(); x.setRotateX(0.5)\n"
                  "down = x.applyVector((0, 1, 0))"),
              "");
    expectAll({
        {"near((m.yaw, m.pitch, m.roll), (0.3, 0.2, 0.1))", "True"},
        {"moved, rows(p) == rows(m)", "((1, 2, 3), True)"},
        {"near(down, (0, math.cos(0.5), math.sin(0.5)))", "True"},
        {"x.setRotateX(100), x.setRotateX(-100)", "(None, None)"},
        {"x.setRotateX(100.5)", "TypeError: () argument 1 must be a valid angle"},
        {"x.setRotateY(float('nan'))", "TypeError: () argument 1 must be a valid angle"},
        {"x.setRotateZ('a')", "TypeError: () argument 1 must be set to a float"},
        {"x.setRotateYPR((0, 0, 101))", "TypeError: () argument 1 element 2 must be a valid angle"},
        {"x.setPosRotateRPY((0, 0, 0), (200, 0, 101))", "TypeError: () argument 2 element 0 must be a valid angle"},
        {"x.setRotateYPR()", "TypeError: setRotateYPR() expects 1 argument of type Vector3"},
        // The failed calls left the rotation of -100.
        {"near(rows(x)[1], [0, math.cos(-100), math.sin(-100), 0], 1e-5)", "True"},
    });
}

TEST_F(PyMatrixTest, DerivedValues)
{
    ASSERT_EQ(run("s = Matrix(); s.setScale((1, 1, -1))\n"
                  "z = Matrix(); z.setZero()\n"
                  "t = Matrix(); t.setTranslate((1, 2, 3))"),
              "");
    expectAll({
        {"Matrix().isMirrored, Matrix().determinant, Matrix().scale", "(False, 1.0, (1, 1, 1))"},
        {"s.isMirrored, s.determinant", "(True, -1.0)"},
        {"z.isMirrored, z.determinant, z.roll", "(False, 0.0, 3.1415927410125732)"},
        {"t.applyPoint((0, 0, 0)), t.applyVector((1, 1, 1))", "((1, 2, 3), (1, 1, 1))"},
        {"t.applyToOrigin(), t.applyToAxis(5), t.applyV4Point((1, 0, 0, 1))", "((1, 2, 3), (0, 1, 0), (2, 2, 3, 1))"},
    });
    ASSERT_EQ(run("t.setElement(3, 3, 5); t.translation = (7, 8, 9)"), "");
    expectAll({
        {"t.get(3, 3), t.get(7, 4)", "(1.0, 7.0)"},
        {"t.get(4, 5) == t.get(0, 1), t(2, 3) == t.get(2, 3)", "(True, True)"},
        {"t.get(-1, 0)", "TypeError: () argument 1 must be set to an uint32_t"},
        {"setattr(t, 'translation', 5)", "TypeError: translation must be set to a Vector3 or a tuple of 3 floats"},
        {"delattr(t, 'translation')", "TypeError: translation must be set to a Vector3 or a tuple of 3 floats"},
        {"t.translation", "(7, 8, 9)"},
        {"setattr(t, 'yaw', 1)", "TypeError: Sorry, the attribute yaw in Math.Matrix is read-only"},
        {"setattr(t, 'determinant', 1)", "TypeError: Sorry, the attribute determinant in Math.Matrix is read-only"},
    });
}

TEST_F(PyMatrixTest, ProductsAndEquality)
{
    ASSERT_EQ(run("a = Matrix(); a.setRotateY(0.4); a.setElement(3, 0, 2)\n"
                  "square = Matrix(a); square.postMultiply(square)\n"
                  "twice = Matrix(a); twice.postMultiply(a)\n"
                  "pre = Matrix(a); pre.preMultiply(a)"),
              "");
    expectAll({
        {"square.equal(twice), pre.equal(twice)", "(True, True)"},
        {"square == twice", "False"},
        {"a.equal(None)", "TypeError: () argument 1 cannot be None"},
        {"a.set(5)", "TypeError: () argument 1 must be set to a MatrixProvider or None"},
        {"a.set()", "TypeError: set() expects 1 argument of type MatrixProvider"},
    });
    ASSERT_EQ(run("c = Matrix(a); c.setElement(0, 0, c.get(0, 0) + 1e-6)"), "");
    EXPECT_EQ(eval("c.equal(a)"), "False");
}

TEST_F(PyMatrixTest, InversionLeavesASingularMatrixAlone)
{
    ASSERT_EQ(run("m = Matrix(); m.setRotateYPR((0.3, 0.2, 0.1)); m.setElement(3, 1, 4)\n"
                  "i = Matrix(m); i.invert(); i.postMultiply(m)\n"
                  "s = Matrix(); s.setScale((1, 1, 0))"),
              "");
    expectAll({
        {"rows(i) == rows(Matrix())", "True"},
        {"s.invert()", "ValueError: Matrix could not be inverted"},
        {"rows(s)", "[[1.0, 0.0, 0.0, 0.0], [0.0, 1.0, 0.0, 0.0], [0.0, 0.0, 0.0, 0.0], [0.0, 0.0, 0.0, 1.0]]"},
    });
}

TEST_F(PyMatrixTest, ProjectionsReverseDepth)
{
    ASSERT_EQ(run("p = Matrix(); p.perspectiveProjection(1.0, 1.5, 0.5, 100.0)\n"
                  "o = Matrix(); o.orthogonalProjection(4, 2, 1, 11)\n"
                  "l = Matrix(); l.lookAt((1, 2, 3), (0, 0, 1), (0, 1, 0))"),
              "");
    expectAll({
        {"round(p.applyPoint((0, 0, 0.5)).z, 5), round(p.applyPoint((0, 0, 100)).z, 5)", "(1.0, 0.0)"},
        {"round(o.applyPoint((0, 0, 1)).z, 5), round(o.applyPoint((0, 0, 11)).z, 5)", "(1.0, 0.0)"},
        {"l.applyPoint((1, 2, 13))", "(0, 0, 10)"},
    });
}

TEST_F(PyMatrixTest, PicklingState)
{
    ASSERT_EQ(run("m = Matrix(); m.setRotateYPR((0.3, 0.2, 0.1)); m.setElement(3, 2, 5)\n"
                  "values = [m.get(r, c) for r in range(4) for c in range(4)]\n"
                  "n = Matrix(); n.__setstate__(m.__getstate__())"),
              "");
    expectAll({
        {"m.__getstate__() == struct.pack('<16f', *values)", "True"},
        {"m.__getstate__(1, 2, 3) == m.__getstate__()", "True"},
        {"n.equal(m)", "True"},
        {"n.__setstate__('x' * 63)", "ValueError: Matrix.__setstate__ was given bad state"},
        {"n.__setstate__('x' * 65)", "ValueError: Matrix.__setstate__ was given bad state"},
        {"n.__setstate__(u'x' * 64)", "ValueError: Matrix.__setstate__ was given bad state"},
        {"n.__setstate__()", "TypeError: Matrix.__setstate__ was given wrong args"},
        {"n.__setstate__('a', 'b')", "TypeError: Matrix.__setstate__ was given wrong args"},
        {"n.equal(m)", "True"},
        {"cPickle.loads(cPickle.dumps(m, 2)).equal(m)", "True"},
    });
}

} // namespace
