#include "quenlo/physics/pyPhysics/py_bounding_box.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pyscript/tests/script_harness.h"
#include "quenlo/physics/pyPhysics/script_models.h"

namespace {

// Models of the test: plain script objects with native matrices, bounds and
// heights.
class FakeModels final : public Quenlo::ScriptModels {
public:
    struct Entry {
        Matrix world = Matrix::identity();
        std::optional<BoundingBox> bounds;
        float height = 0.f;
    };

    bool isModel(PyObject* object) const override { return entries.count(object) != 0; }
    Matrix worldTransform(PyObject* model) const override { return entries.at(model).world; }
    std::optional<BoundingBox> localBounds(PyObject* model) const override { return entries.at(model).bounds; }
    float height(PyObject* model) const override { return entries.at(model).height; }

    std::map<PyObject*, Entry> entries;
};

class BoundingBoxScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ScriptHarness::run("import Quenlo, Math\nb = Quenlo.BoundingBox()"), "");
        Quenlo::setScriptModels(&models_);
    }
    void TearDown() override
    {
        Quenlo::setScriptModels(nullptr);
        ASSERT_EQ(ScriptHarness::run("b = None\nm1 = m2 = m3 = None"), "");
    }

    // A script object named `name` in __main__ that the fake takes as a model.
    void addModel(const std::string& name, FakeModels::Entry entry)
    {
        ASSERT_EQ(ScriptHarness::run(name + " = object()"), "");
        PyObject* object = PyDict_GetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), name.c_str());
        models_.entries[object] = entry;
    }

    static void expectAll(const std::vector<std::pair<std::string, std::string>>& rows)
    {
        for (const auto& [expression, expected] : rows) {
            EXPECT_EQ(ScriptHarness::eval(expression), expected) << expression;
        }
    }

    FakeModels models_;
};

std::string corners()
{
    return "(lambda v, w: (v.x, v.y, v.z, w.x, w.y, w.z))(b.minBounds, b.maxBounds)";
}

TEST_F(BoundingBoxScript, ANewBoxIsEmpty)
{
    expectAll({
        {"type(b)", "<type 'Quenlo.BoundingBox'>"},
        {"repr(b)[:22]", "'Quenlo.BoundingBox at '"},
        {"Quenlo.BoundingBox(1, 'any', x=2).isInsideOut()", "True"},
        {"b.isInsideOut()", "True"},
        {"(b.width, b.height, b.depth)", "(0.0, 0.0, 0.0)"},
        {"(b.center.x, b.center.y, b.center.z)", "(0.0, 0.0, 0.0)"},
        {"b.isPointInside((0, 0, 0))", "False"},
        {"b.minBounds.x", "3.4028234663852886e+38"},
        {"b.maxBounds.y", "-3.4028234663852886e+38"},
    });
}

TEST_F(BoundingBoxScript, PointsAndTests)
{
    ASSERT_EQ(ScriptHarness::run("b.addBounds((1, 2, 3))"), "");
    expectAll({
        {corners(), "(1.0, 2.0, 3.0, 1.0, 2.0, 3.0)"},
        {"b.isPointInside((1, 2, 3))", "False"},
        {"b.intersectsBoundingBox(b)", "True"},
    });
    ASSERT_EQ(ScriptHarness::run("b.setBounds((0, 0, 0), (2, 2, 2))"), "");
    expectAll({
        {"b.isPointInside((0, 0, 0))", "True"},
        {"b.isPointInside((2, 1, 1))", "False"},
        {"b.isPointInside((float('nan'), 1, 1))", "False"},
        {"b.distTo((3, 1, 1))", "1.0"},
        {"b.distTo((1, 1, 1))", "0.0"},
        {"b.intersectsSphere((3, 1, 1), 1)", "False"},
        {"b.intersectsSphere((3, 1, 1), 1.0001)", "True"},
        {"b.intersectsSegment((-1, 1, 1), (3, 1, 1))", "True"},
        {"b.intersectsSegment((-1, 1, 1), (-0.5, 1, 1))", "False"},
        {"b.intersectsSegment((-1, 1, 1), (-0.9, 1, 1))", "False"},
        {"b.intersectsSegment((-1, 2, 1), (3, 2, 1))", "False"},
        {"b.intersectsRay((-1, 1, 1), (0.1, 0, 0))", "True"},
        {"b.intersectsRay((-1, 1, 1), (-0.1, 0, 0))", "False"},
        {"b.intersectsRay((1, 1, 1), (-0.1, 0, 0))", "True"},
        {"(b.width, b.height, b.depth)", "(2.0, 2.0, 2.0)"},
    });
    ASSERT_EQ(ScriptHarness::run("c = Quenlo.BoundingBox()\nc.setBounds((2, 2, 2), (3, 3, 3))"), "");
    EXPECT_EQ(ScriptHarness::eval("b.intersectsBoundingBox(c)"), "True");
    ASSERT_EQ(ScriptHarness::run("c.reset()"), "");
    EXPECT_EQ(ScriptHarness::eval("b.intersectsBoundingBox(c)"), "False");
}

TEST_F(BoundingBoxScript, MovingAndGrowing)
{
    ASSERT_EQ(ScriptHarness::run("b.setBounds((0, 0, 0), (2, 2, 2))\nb.center = (10, 0, 0)"), "");
    EXPECT_EQ(ScriptHarness::eval(corners()), "(9.0, -1.0, -1.0, 11.0, 1.0, 1.0)");
    ASSERT_EQ(ScriptHarness::run("b.expandBounds((1, 1, 1))"), "");
    EXPECT_EQ(ScriptHarness::eval(corners()), "(8.0, -2.0, -2.0, 12.0, 2.0, 2.0)");
    ASSERT_EQ(ScriptHarness::run("b.expandBounds((-3, 0, 0))"), "");
    EXPECT_EQ(ScriptHarness::eval("b.isInsideOut()"), "True");
    ASSERT_EQ(ScriptHarness::run("b.reset()\nb.expandBounds((1, 1, 1))"), "");
    EXPECT_EQ(ScriptHarness::eval("b.isInsideOut()"), "True");
    ASSERT_EQ(ScriptHarness::run("b.minBounds = Math.Vector3(1, 1, 1)\nb.maxBounds = (4, 5, 6)"), "");
    EXPECT_EQ(ScriptHarness::eval("(b.width, b.height, b.depth)"), "(3.0, 4.0, 5.0)");
    ASSERT_EQ(ScriptHarness::run("b.resetAddBounds([Math.Vector3(1, 5, 0), Math.Vector3(-1, 2, 3)])"), "");
    EXPECT_EQ(ScriptHarness::eval(corners()), "(-1.0, 2.0, 0.0, 1.0, 5.0, 3.0)");
    ASSERT_EQ(ScriptHarness::run("b.resetAddBounds(())"), "");
    EXPECT_EQ(ScriptHarness::eval("b.isInsideOut()"), "True");
}

TEST_F(BoundingBoxScript, ErrorsLeaveTheBoxUnchanged)
{
    ASSERT_EQ(ScriptHarness::run("b.setBounds((0, 0, 0), (2, 2, 2))"), "");
    expectAll({
        {"setattr(b, 'width', 1)", "TypeError: Sorry, the attribute width in Quenlo.BoundingBox is read-only"},
        {"setattr(b, 'depth', 1)", "TypeError: Sorry, the attribute depth in Quenlo.BoundingBox is read-only"},
        {"setattr(b, 'minBounds', 5)", "TypeError:  must be set to a Vector3 or a tuple of 3 floats"},
        {"setattr(b, 'center', 'x')", "TypeError: center must be set to a Vector3 or a tuple of 3 floats"},
        {"b.reset(1)", "TypeError: reset() takes no arguments."},
        {"b.isInsideOut(1)", "TypeError: isInsideOut() takes no arguments."},
        {"b.setBounds((0, 0, 0))", "TypeError: setBounds() expects 2 arguments of types Vector3, Vector3"},
        {"b.intersectsSphere((0, 0, 0), 'r')", "TypeError: () argument 2 must be set to a float"},
        {"b.addBounds(5)", "TypeError: () argument 1 must be set to a Vector3 or a tuple of 3 floats"},
        {"b.resetAddBounds(None)", "TypeError: () argument 1 must be a sequence of Math.Vector3"},
        {"b.resetAddBounds(5)", "TypeError: () argument 1 must be a sequence of Math.Vector3"},
        {"b.resetAddBounds([Math.Vector3(9, 9, 9), (1, 2, 3)])",
         "TypeError: () argument 1 element must be a Math.Vector3"},
        {"b.resetAddBounds()", "TypeError: resetAddBounds() expects 1 argument of type PyObject"},
        {"b.resetExpandByModels([])",
         "TypeError: () argument 1 must be set to a ScriptTuple object. Got list type instead."},
        {"b.resetExpandByModels((5,))", "TypeError: () argument 1 element must be a PyModel"},
        {"b.intersectsBoundingBox(None)", "TypeError: () argument 1 must be set to a PyBoundingBox"},
        {"b.intersectsBoundingBox((0, 0, 0))", "TypeError: () argument 1 must be set to a PyBoundingBox"},
        {corners(), "(0.0, 0.0, 0.0, 2.0, 2.0, 2.0)"},
    });
}

TEST_F(BoundingBoxScript, ModelsGiveTheUnionOfTheirWorldBoxes)
{
    FakeModels::Entry turned;
    // A quarter turn about y (x goes to -z), moved to (10, 0, 0).
    turned.world.setRow(0, {0, 0, -1, 0});
    turned.world.setRow(2, {1, 0, 0, 0});
    turned.world.setRow(3, {10, 0, 0, 1});
    turned.bounds = BoundingBox{{0, 0, 0}, {2, 1, 1}};
    turned.height = 4.f;
    addModel("m1", turned);

    FakeModels::Entry plain;
    plain.bounds = BoundingBox{{-1, -1, -1}, {0, 0, 0}};
    addModel("m2", plain);
    addModel("m3", FakeModels::Entry{}); // no bounds: adds nothing

    ASSERT_EQ(ScriptHarness::run("b.resetExpandByModels((m1,))"), "");
    // The local box (0,0,0)-(2,4,1) turned: x spans 10..11, z -2..0.
    EXPECT_EQ(ScriptHarness::eval(corners()), "(10.0, 0.0, -2.0, 11.0, 4.0, 0.0)");
    ASSERT_EQ(ScriptHarness::run("b.resetExpandByModels((m3, m1, m2))"), "");
    EXPECT_EQ(ScriptHarness::eval(corners()), "(-1.0, -1.0, -2.0, 11.0, 4.0, 0.0)");
    ASSERT_EQ(ScriptHarness::run("b.resetExpandByModels((m3,))"), "");
    EXPECT_EQ(ScriptHarness::eval("b.isInsideOut()"), "True");
}

} // namespace
