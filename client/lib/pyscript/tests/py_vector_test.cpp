#include "pyscript/py_vector.h"

#include <gtest/gtest.h>

#include "script_test_support.h"

namespace {

using ScriptTest::eval;
using ScriptTest::run;

using ScriptTest::Case;
using ScriptTest::expectAll;

class PyVectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(run("import Math, sys, cPickle\nfrom Math import Vector2, Vector3, Vector4"), "");
    }
    void TearDown() override { ASSERT_EQ(run("sys.allow_nan()"), ""); }
};

TEST_F(PyVectorTest, Construction)
{
    expectAll({
        {"Vector3()", "(0, 0, 0)"},
        {"Vector3(5)", "(5, 5, 5)"},
        {"Vector3(1, 2, 3) == Vector3((1, 2, 3)) == Vector3([1, 2, 3]) == Vector3(Vector3(1, 2, 3))", "True"},
        {"Vector3(1, 2)", "TypeError: Vector.set must be set to a sequence of 3 floats, or one float"},
        {"Vector3(Vector2(1, 2))", "TypeError: Vector.set must be set to a sequence of 3 floats, or one float"},
        {"Vector3('abc')", "TypeError: Vector.set must be set to a sequence of 3 floats, or one float"},
        {"Vector4(1, 2)", "TypeError: Vector.set must be set to a sequence of 4 floats, or one float"},
        {"Vector2(1, 2, extra=3)", "(1, 2)"},
        {"Vector3(0.1, 0, 0).x", "0.10000000149011612"},
        {"(type(Vector3(1)).__name__, type(Vector3(1)).__module__)", "('Vector3', 'Math')"},
    });
    EXPECT_EQ(run("class Mine(Vector3): pass").substr(0, 10), "TypeError:");
}

TEST_F(PyVectorTest, ComponentsAndAttributes)
{
    ASSERT_EQ(run("v = Vector3(1, 2, 3)"), "");
    expectAll({
        {"(v.x, v.y, v.z)", "(1.0, 2.0, 3.0)"},
        {"setattr(v, 'x', True) or v.x", "1.0"},
        {"setattr(v, 'y', -1) or v.y", "-1.0"},
        {"setattr(v, 'x', -1L)", "TypeError:  must be set to a float"},
        {"setattr(v, 'x', 2**40)", "TypeError:  must be set to a float"},
        {"v", "(1, -1, 3)"},
        {"delattr(v, 'x')", "TypeError:  must be set to a float"},
        {"Vector3(3, 4, 0).length", "5.0"},
        {"Vector3(3, 4, 0).lengthSquared", "25.0"},
        {"(Vector2().isReference, Vector3().isReference, Vector4().isReference)", "(False, False, False)"},
        {"setattr(v, 'length', 1)", "TypeError: Sorry, the attribute length in Math.Vector3 is read-only"},
        {"setattr(v, 'yaw', 1)", "TypeError: Sorry, the attribute yaw in Math.Vector3 is read-only"},
        {"setattr(Vector2(), 'isReadOnly', 1)",
         "TypeError: Sorry, the attribute isReadOnly in Math.Vector2 is read-only"},
        {"Vector4(1, 2, 3, 4).w", "4.0"},
        {"Vector2().z", "AttributeError: 'Math.Vector2' object has no attribute 'z'"},
        {"Vector2().yaw", "AttributeError: 'Math.Vector2' object has no attribute 'yaw'"},
        {"setattr(v, 'other', 1)", "AttributeError: 'Math.Vector3' object has no attribute 'other'"},
    });
}

TEST_F(PyVectorTest, ReadOnlyAndNaNWrites)
{
    PyModule_AddObject(PyImport_AddModule("__main__"), "fixed", PyVectorCopy<Vector3>::create(Vector3(1.f, 2.f, 3.f)));
    expectAll({
        {"fixed.isReadOnly", "True"},
        {"setattr(fixed, 'x', 5)", "TypeError: Vector is read-only"},
        {"fixed.set(4, 5, 6)", "TypeError: Vector is read-only"},
        {"fixed.normalise()", "TypeError: Vector is read-only"},
        {"fixed[0] = 1", "SyntaxError: invalid syntax (<string>, line 1)"},
        {"fixed", "(1, 2, 3)"},
    });
    EXPECT_EQ(run("fixed += (1, 1, 1)"), "TypeError: Vector is read-only");

    ASSERT_EQ(run("n = Vector3()\nn.x = float('nan')"), "");
    EXPECT_EQ(eval("n.x != n.x"), "True");
    ASSERT_EQ(run("sys.allow_nan(0)"), "");
    expectAll({
        {"setattr(n, 'y', float('nan'))", "FloatingPointError: we've got NaN Vector here"},
        {"setattr(Vector3(), 'y', float('nan'))", "FloatingPointError: we've got NaN Vector here"},
        {"setattr(fixed, 'y', float('nan'))", "FloatingPointError: we've got NaN Vector here"},
        {"Vector2(float('nan'))", "FloatingPointError: we've got NaN Vector here"},
        {"sys.allow_nan('x')", "TypeError: an integer is required"},
    });
    ASSERT_EQ(run("sys.allow_nan()"), "");
    EXPECT_EQ(run("Vector3().y = float('nan')"), "");
}

TEST_F(PyVectorTest, Methods)
{
    ASSERT_EQ(run("v = Vector3(1, 2, 3)"), "");
    expectAll({
        {"v.dot()", "0.0"},
        {"v.dot(2)", "12.0"},
        {"v.dot([1, 1, 1])", "6.0"},
        {"v.distTo([1, 1, 1])", "TypeError: argument 1 must be set to a Vector3 or a tuple of 3 floats"},
        {"v.distTo(1, 1, 1) == v.distTo((1, 1, 1)) == v.distTo(Vector3(1, 1, 1))", "True"},
        {"v.distSqrTo(1, 1, 1)", "5.0"},
        {"v.scale(2)", "(2, 4, 6)"},
        {"v", "(1, 2, 3)"},
        {"v.scale('2')", "TypeError: Vector.scale expects a float argument"},
        {"v.scale(1, 2)", "TypeError: Vector.scale expects a float argument"},
        {"v.tuple()", "(1.0, 2.0, 3.0)"},
        {"v.list()", "[1.0, 2.0, 3.0]"},
        {"v.tuple(1)", "TypeError: Vector.tuple takes no arguments"},
        {"v.list(1)", "TypeError: Vector.list takes no arguments"},
        {"Vector3(0, 3, 4).unitVector()", "(0, 0.6, 0.8)"},
        {"Vector3(1e20, 0, 0).unitVector().tuple() == (float('nan'),) * 3", "False"},
        {"all(c != c for c in Vector3(1e20, 0, 0).unitVector())", "True"},
        {"v.unitVector(1)", "TypeError: Vector.unitVector takes no arguments"},
        {"v.normalise(1)", "TypeError: Vector.normalise takes no arguments (nor does it brook any dissent :)"},
        {"Vector3(1, 0, 0).dirTo(3, 0, 0)", "(1, 0, 0)"},
        {"Vector2(1, 2).cross2D(3, 4)", "-2.0"},
        {"Vector3(1, 0, 2).cross2D(3, 0, 4)", "-2.0"},
        {"Vector4().cross2D()", "TypeError: No cross2D for this type of vector"},
        {"Vector3(1, 5, 2).flatVector()", "(1, 0, 2)"},
        {"Vector3(1, 5, 2).flatVector(1)", "TypeError: Vector3.flat takes no arguments"},
        {"Vector3(1, 5, 2).flatDistTo(4, 100, 6)", "5.0"},
        {"Vector3(1, 5, 2).flatDistSqrTo(4, 100, 6)", "25.0"},
        {"Vector3(0, 7, 0).flatDirTo(0, 0, 5)", "(0, 0, 1)"},
        {"Vector3(0, 0, 0).yawTo(1, 0, 0)", "1.5707963705062866"},
        {"Vector2().flatVector()", "TypeError: No flat for this type of vector"},
        {"Vector2().flatDistTo(1, 2)", "TypeError: No flatDistTo for this type of vector"},
        {"Vector4().flatDistSqrTo()", "TypeError: No flatDistSqrTo for this type of vector"},
        {"Vector2().flatDirTo()", "TypeError: No flatDirTo for this type of vector"},
        {"Vector4().yawTo()", "TypeError: No yawTo for this type of vector"},
        {"Vector2().setPitchYaw(0, 0)", "TypeError: No setPitchYaw for this type of vector"},
        {"len([m for m in dir(Vector2) if not m.startswith('__') or m in ('__getstate__', '__setstate__')])", "25"},
    });

    ASSERT_EQ(run("z = Vector3()\nz.normalise()\nu = Vector3(0, 0, 5)\nu.normalise()"), "");
    expectAll({{"z", "(0, 0, 0)"}, {"u", "(0, 0, 1)"}});
}

TEST_F(PyVectorTest, Angles)
{
    expectAll({
        {"Vector3(0, 0, 1).yaw", "0.0"},
        {"Vector3(1, 0, 0).yaw", "1.5707963705062866"},
        {"Vector3(0, -1, 0).pitch", "1.5707963705062866"},
        {"Vector3(0, 1, 0).pitch", "-1.5707963705062866"},
        {"Vector3().pitch", "-0.0"},
    });
    ASSERT_EQ(run("p = Vector3()\np.setPitchYaw(0.5, 1.0)"), "");
    expectAll({
        {"abs(p.pitch - 0.5) < 1e-6 and abs(p.yaw - 1.0) < 1e-6", "True"},
        {"abs(p.length - 1) < 1e-6", "True"},
        {"p.setPitchYaw(1)", "TypeError: Vector3.setPitchYaw expects two float arguments: pitch and yaw"},
        {"p.setPitchYaw('a', 1)", "TypeError:  must be set to a float"},
    });
}

TEST_F(PyVectorTest, StateAndPickling)
{
    ASSERT_EQ(run("v = Vector3(1.5, -2, 3)\ns = v.__getstate__()"), "");
    expectAll({
        {"len(s)", "12"},
        {"s[:4]", "'\\x00\\x00\\xc0?'"},
        {"Vector3().__setstate__(s)", "None"},
        {"Vector3().__setstate__(s[:11])", "TypeError: __setstate__ called with invalid type\n"},
        {"Vector3().__setstate__(u'x' * 12)", "TypeError: __setstate__ called with invalid type\n"},
        {"Vector3().__setstate__(s, s)", "TypeError: __setstate__ called with invalid type\n"},
        {"cPickle.loads(cPickle.dumps(v, 2))", "(1.5, -2, 3)"},
        {"cPickle.loads(cPickle.dumps(Vector4(1, 2, 3, 4), 2))", "(1, 2, 3, 4)"},
        {"hash(v)", "TypeError: unhashable type: 'Math.Vector3'"},
        {"{v: 1}", "TypeError: unhashable type: 'Math.Vector3'"},
    });
    ASSERT_EQ(run("w = Vector3()\nw.__setstate__(s)"), "");
    EXPECT_EQ(eval("w == v"), "True");
}

} // namespace
