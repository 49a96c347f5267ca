#include <gtest/gtest.h>

#include "cstdmf/tests/recording_delayed_drawer.h"
#include "cstdmf/tests/temp_dir.h"
#include "physics_script_fixture.h"
#include "resmgr/ov_resource.h"

namespace PhysicsScriptTest {
namespace {

using ScriptHarness::run;

// Splash files are written by the script below, byte by byte from
// SPLASH_MESH.md, into a resource tree of the test's own.
class SplashScript : public PhysicsScriptFixture {
protected:
    void SetUp() override
    {
        PhysicsScriptFixture::SetUp();
        OVResource::init(root_.path().string(), false);
        ASSERT_EQ(run("import struct, os\n"
                      "root = " +
                      std::string("'") + root_.path().string() +
                      "'\n"
                      "def splash(name, boxes):\n"
                      "    data = struct.pack('<I', len(boxes))\n"
                      "    for box, lo, hi in boxes:\n"
                      "        data += struct.pack('<I', len(box)) + box + struct.pack('<6f', *(lo + hi))\n"
                      "    open(os.path.join(root, name), 'wb').write(data)\n"
                      "I = Math.Matrix()\n"
                      "splash('hull.splash', [('bow', (-1, -1, -1), (1, 1, 1)), ('stern', (4, 1, 0), (6, 3, 2))])\n"),
                  "");
    }
    void TearDown() override
    {
        ASSERT_EQ(run("for _name in globals().keys():\n"
                      "    if not _name.startswith('__'):\n"
                      "        del globals()[_name]\n"),
                  "");
        OVResource::fini();
        PhysicsScriptFixture::TearDown();
    }

    OVTest::TempDir root_;
};

TEST_F(SplashScript, FactoryAndValidity)
{
    ASSERT_EQ(run("empty = Quenlo.SplashMesh([], [], [])"), "");
    EXPECT_EQ(eval("type(empty).__name__"), "'SplashMesh'");
    EXPECT_EQ(eval("empty.isValid(), empty.getSplashBoxes(), empty.getIntersectedBoxes((0, 0, 0), (1, 1, 1)), "
                   "empty.getRayIntersectedArray((0, 0, 0), (1, 0, 0))"),
              "(False, {}, {}, None)");

    ASSERT_EQ(run("splash('empty.splash', [])\nnone = Quenlo.SplashMesh(['empty.splash'], [I], [''])"), "");
    EXPECT_EQ(eval("none.isValid(), none.getSplashBoxes()"), "(True, {})");

    std::vector<std::string> lines;
    {
        OVTest::AppLogCapture capture;
        ASSERT_EQ(run("splash('bad.splash', [('bow', (0, 1, 0), (1, 0, 1))])\n"
                      "bad = Quenlo.SplashMesh(['bad.splash'], [I], [''])"),
                  "");
        for (const auto& record : capture.records()) {
            lines.push_back(record.text);
        }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"SplashMesh::SplashMesh: unable to load splash model, bow inside out\n",
                                               "SplashMesh::SplashMesh: unable to load splash model bad.splash\n"}));
    EXPECT_EQ(eval("bad.isValid()"), "False");
    EXPECT_EQ(eval("Quenlo.SplashMesh(['missing.splash', 'hull.splash'], [I, I], ['', '']).isValid()"), "True");

    // 257 names load nothing.
    EXPECT_EQ(eval("Quenlo.SplashMesh(['hull.splash'] * 257, [I] * 257, [''] * 257).isValid()"), "False");
    EXPECT_EQ(eval("len(Quenlo.SplashMesh(['hull.splash'] * 256, [I] * 256, [''] * 256).getSplashBoxes())"), "2");
}

TEST_F(SplashScript, FactoryArguments)
{
    const struct {
        const char* call;
        const char* error;
    } cases[] = {
        {"Quenlo.SplashMesh([], [])",
         "TypeError: PySplashMesh() expects 3 arguments of types OV::vector< OV::string >, OV::vector< Matrix >, "
         "OV::vector< OV::string >"},
        {"Quenlo.SplashMesh(5, [], [])",
         "TypeError: () argument 1 must be set to a sequence of class "
         "std::basic_string<char,struct std::char_traits<char>,class "
         "std::allocator<char> >"},
        {"Quenlo.SplashMesh([5], [], [])", "TypeError: () argument 1 element must be set to a string."},
        {"Quenlo.SplashMesh([], {}, [])", "TypeError: () argument 2 must be set to a sequence of class Matrix"},
        {"Quenlo.SplashMesh([], [5], [])", "TypeError: () argument 2 element must be a MatrixProvider"},
        {"Quenlo.SplashMesh(['hull.splash'], [], [''])",
         "TypeError: PySplashMesh() expects a matrix and a name suffix for each of the 1 models"},
        {"Quenlo.SplashMesh(['hull.splash'], [I], [])",
         "TypeError: PySplashMesh() expects a matrix and a name suffix for each of the 1 models"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eval(c.call), c.error) << c.call;
    }
}

TEST_F(SplashScript, CombinedBoxesAndQueries)
{
    ASSERT_EQ(run("T = Math.Matrix()\nT.setRotateY(1.0)\nT.translation = (10, 0, 0)\n"
                  "mesh = Quenlo.SplashMesh(['hull.splash', 'hull.splash'], [I, T], ['', '_x'])\n"
                  "boxes = mesh.getSplashBoxes()"),
              "");
    EXPECT_EQ(eval("sorted(boxes)"), "['bow', 'bow_x', 'stern', 'stern_x']");
    EXPECT_EQ(eval("tuple(boxes['bow_x'][0]), tuple(boxes['bow_x'][1])"), "((9.0, -1.0, -1.0), (11.0, 1.0, 1.0))");

    EXPECT_EQ(eval("mesh.getIntersectedBoxes((0, 0, 0), (0, 0, 0))"), "{}");
    EXPECT_EQ(eval("mesh.getIntersectedBoxes((0, -2, 0), (2, 0, 2))"), "{'bow': (1.0, 1.0, 1.5)}");
    EXPECT_EQ(eval("mesh.getIntersectedBoxes((3, 2, 0), (4, 3, 1))"), "{'stern': (0.0, 0.0, 0.5)}");

    EXPECT_EQ(eval("mesh.getRayIntersectedArray((0, 0, 0), (1, 0, 0))"),
              "(('bow', 0.0), ('bow', 1.0), ('bow_x', 9.0), ('bow_x', 11.0))");
    EXPECT_EQ(eval("mesh.getRayIntersectedArray((0, 50, 0), (1, 0, 0))"), "None");

    EXPECT_EQ(eval("mesh.testDot((0, 0, 0)), mesh.testDot((1, 0, 0)), mesh.getSplashBoxNameAtPoint((1, 0, 0))"),
              "(True, False, '')");
    EXPECT_EQ(eval("mesh.getSplashBoxNameAtPoint((0.5, 0, 0))"), "'bow'");
    EXPECT_EQ(eval("mesh.markNamedArmorBoxes(['bow']), mesh.getSplashBoxNameAtPoint((0.5, 0, 0))"), "(True, '')");
    EXPECT_EQ(eval("mesh.markNamedArmorBoxes([]), mesh.getSplashBoxNameAtPoint((0.5, 0, 0))"), "(True, 'bow')");
    // More than a hundred names are all taken.
    EXPECT_EQ(eval("mesh.markNamedArmorBoxes(['n%d' % i for i in range(150)] + ['bow']), "
                   "mesh.getSplashBoxNameAtPoint((0.5, 0, 0))"),
              "(True, '')");
    EXPECT_EQ(eval("mesh.markNamedArmorBoxes(['bow', 5])"), "TypeError:  must be set to a string.");
    EXPECT_EQ(eval("mesh.getSplashBoxNameAtPoint((0.5, 0, 0))"), "''");
    EXPECT_EQ(eval("mesh.markNamedArmorBoxes(None), mesh.getSplashBoxNameAtPoint((0.5, 0, 0))"), "(True, 'bow')");

    EXPECT_EQ(eval("mesh.getNearestSplashBoxName((3, 0, 0), ['bow', 'bow_x'])"), "'bow'");
    EXPECT_EQ(eval("mesh.getNearestSplashBoxName((8, 0, 0), ['bow', 'bow_x'])"), "'bow_x'");
    EXPECT_EQ(eval("mesh.getNearestSplashBoxName((5, 0, 0), ['bow', 'bow_x'])"), "'bow'");
    EXPECT_EQ(eval("mesh.getNearestSplashBoxName((5, 0, 0), ['none'])"), "''");
}

TEST_F(SplashScript, DistanceAndArmour)
{
    ASSERT_EQ(run("mesh = Quenlo.SplashMesh(['hull.splash'], [I], [''])"), "");
    EXPECT_EQ(eval("tuple(mesh.getDistanceToSplashBox((0, 0, -10), 'bow'))"), "(0.0, 0.0, 9.0)");
    EXPECT_EQ(eval("tuple(mesh.getDistanceToSplashBox((0.5, 0, 0), 'bow')) == (0, 0, 0)"), "True");
    EXPECT_EQ(eval("tuple(mesh.getDistanceToSplashBox((0, 0, 0), 'bow'))"), "(0.0, 0.0, 0.0)");
    EXPECT_EQ(eval("mesh.getDistanceToSplashBox((0, 0, 0), 'keel')"),
              "Exception: PySplashMesh::getDistanceToSplashBox. HitLocation name keel is not found");

    const struct {
        const char* offset;
        const char* armour;
    } cases[] = {{"(2, 0, 0)", "10.0"}, {"(-2, 0, 0)", "20.0"}, {"(2, -3, 0)", "30.0"}, {"(0.5, 0, 0)", "-1.0"}};
    for (const auto& c : cases) {
        EXPECT_EQ(
            eval(std::string("mesh.getSplashEffectiveArmor(") + c.offset + ", (1, 1, 1), (10, 20, 30, 40, 50, 60))"),
            c.armour)
            << c.offset;
    }
    EXPECT_EQ(eval("mesh.getSplashEffectiveArmor((2, 0, 0), (1, 1, 1), [10, 20, 30])"),
              "TypeError: getSplashEffectiveArmor() expects six armour values, got 3");
    EXPECT_EQ(eval("mesh.getSplashEffectiveArmor((2, 0, 0), (1, 1, 1), None)"),
              "TypeError: getSplashEffectiveArmor() expects a sequence of six armour values");
    EXPECT_EQ(eval("mesh.getSplashEffectiveArmor((2, 0, 0), (1, 1, 1), [1, 2, 3, 4, 5, 'x'])"),
              "TypeError:  must be set to a float");
}

TEST_F(SplashScript, DrawQueuesTheEdgesOfEveryBox)
{
    ASSERT_EQ(run("mesh = Quenlo.SplashMesh(['hull.splash'], [I], [''])"), "");
    RecordingDelayedDrawer drawer;
    ASSERT_EQ(run("import math\nmesh.draw((100, 0, 0), math.pi / 2, 'stern')"), "");
    ASSERT_EQ(drawer.batches.size(), 2u);
    EXPECT_EQ(drawer.batches[0]->vertices.size(), 24u);
    EXPECT_EQ(drawer.batches[0]->vertices[0].colour, 0xFF00A000u);
    EXPECT_EQ(drawer.batches[1]->vertices[0].colour, 0xFFFFFF00u);
    // The corner (-1, -1, -1) turned a quarter about y, then moved.
    EXPECT_NEAR(drawer.batches[0]->vertices[0].x, 99.f, 1e-5f);
    EXPECT_NEAR(drawer.batches[0]->vertices[0].z, 1.f, 1e-5f);
    EXPECT_EQ(eval("mesh.draw((0, 0, 0), 'x', '')"), "TypeError: () argument 2 must be set to a float");
}

} // namespace
} // namespace PhysicsScriptTest
