#include "quenlo/gamelogic/py_gun_rotator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "pyscript/tests/script_harness.h"
#include "quenlo/gamelogic/py_scene_nodes.h"

namespace {

using ScriptHarness::eval;
using ScriptHarness::run;

void setGlobal(const char* name, PyObject* object)
{
    ASSERT_EQ(PyDict_SetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), name, object), 0);
    Py_DECREF(object);
}

class GunRotatorScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(run("import Quenlo, Math\n"
                      "class P(object): pass\n"
                      "p = P()\n"
                      "p.horizSector = (-150, 150)\n"
                      "p.deadZone = [(-20, 20)]\n"
                      "p.vertSector = (-5, 30)\n"
                      "p.rotationSpeed = (0, 10)\n"),
                  "");
        graph_ = std::make_shared<SceneGraph::Graph>();
        Matrix placed = Matrix::identity();
        placed.setRow(3, {1.f, 2.f, 3.f, 7.f});
        turret_ = graph_->createNode(SceneGraph::Graph::kNoParent, placed);
        barrel_ = graph_->createNode(turret_, placed);
        auto* owner = new PySceneGraph(graph_);
        setGlobal("turret", new PySceneGraphNode(owner, turret_));
        setGlobal("barrel", new PySceneGraphNode(owner, barrel_));
        Py_DECREF(owner);
    }
    void TearDown() override { EXPECT_EQ(run("turret = barrel = r = None"), ""); }

    std::shared_ptr<SceneGraph::Graph> graph_;
    uint16_t turret_ = 0;
    uint16_t barrel_ = 0;
};

TEST_F(GunRotatorScript, AttributesOfARotator)
{
    ASSERT_EQ(run("u = Quenlo.GunRotator(object(), 45)\nr = Quenlo.GunRotator(p, 45)"), "");
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"(u.limitedRotation, round(u.yawSpeed, 7), u.fullTimeYaw)", "(False, 0.7853982, 8.0)"},
        {"(u.minPitch, u.maxPitch, u.pitchSpeed, u.deadZones, u.localSectors)", "(0.0, 0.0, 0.0, [], [])"},
        {"(r.limitedRotation, round(r.minNodesYaw, 6), round(r.maxYaw, 6))", "(True, -2.617994, 2.617994)"},
        {"[tuple(round(v, 6) for v in z) for z in r.deadZones]", "[(-0.349066, 0.349066)]"},
        {"[round(s.minYaw, 6) for s in r.localSectors]", "[-2.617994, 0.349066]"},
        {"(r.currentSector.limitedRotation, round(r.currentSector.maxAimYaw, 6))", "(True, 2.617994)"},
        {"round(r.globalSector.minAimYaw, 6)", "-2.617994"},
        {"(round(r.minPitch, 6), round(r.maxPitch, 6), round(r.pitchSpeed, 6))", "(-0.523599, 0.087266, 0.174533)"},
        {"(r.yaw, r.pitch, r.nodesYaw, r.aimed, r.validTarget, r.inDeadZone)", "(0.0, 0.0, 0.0, False, True, True)"},
        {"(r.coeffRotationSpeed, r.needUpdateState, r.forcedRotationDirection)", "(1.0, True, 0)"},
        {"(r.turretNodes, r.barrelNodes, r.nodesAimed)", "([], [], False)"},
        {"r.validateDeadZone(0.0), r.validateTarget(3.0), r.validateTargetWithPitch(0.0, 0.0)", "(True, False, True)"},
        {"r.inShootSector(1.0, True), r.canReachTargetInTime(0.0, 0.0, 0.0)", "(True, True)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.expression), c.value) << c.expression;

    ASSERT_EQ(run("r.yaw = 1\nr.aimed = True\nr.forcedRotationDirection = -2\nr.coeffRotationSpeed = 2"), "");
    EXPECT_EQ(eval("(r.yaw, r.aimed, r.forcedRotationDirection, r.coeffRotationSpeed)"), "(1.0, True, -2, 2.0)");
    ASSERT_EQ(run("r.forcedRotationDirection = 0\nr.update(0.1, 1.5, -0.1)"), "");
    EXPECT_EQ(eval("(round(r.yaw, 6), r.currentRotationDirection, r.targetYaw, round(r.targetPitch, 6))"),
              "(1.15708, 1, 1.5, -0.1)");
    // A changed parameter object takes effect at updateParams.
    ASSERT_EQ(run("p.horizSector = (0, 0)\ndel p.deadZone\nr.updateParams(90)"), "");
    EXPECT_EQ(eval("(r.limitedRotation, round(r.yawSpeed, 6), r.deadZones)"), "(False, 1.570796, [])");
}

TEST_F(GunRotatorScript, MalformedParametersFallBackQuietly)
{
    // A failing dead-zone entry and all after it stay (0, 0); a vertical
    // sector that cannot be read leaves (0, 0) but still switches pitch on.
    ASSERT_EQ(run("p.deadZone = [(-20, 20), 'x', (1, 2)]\np.vertSector = 'x'\n"
                  "p.pitchDeadZones = [(0, 10, 5, 20)]\nr = Quenlo.GunRotator(p, 45)"),
              "");
    EXPECT_EQ(eval("[tuple(round(v, 6) for v in z) for z in r.deadZones]"),
              "[(-0.349066, 0.349066), (0.0, 0.0), (0.0, 0.0)]");
    EXPECT_EQ(eval("(r.minPitch, r.maxPitch, round(r.pitchSpeed, 6))"), "(-0.0, -0.0, 0.174533)");
    // The sectors' own read drops the malformed list: no local sectors.
    EXPECT_EQ(eval("(r.localSectors, r.limitedRotation)"), "([], True)");
}

TEST_F(GunRotatorScript, Errors)
{
    ASSERT_EQ(run("r = Quenlo.GunRotator(p, 45)"), "");
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"r.yawSpeed = 1", "TypeError: Sorry, the attribute yawSpeed in Quenlo.GunRotator is read-only"},
        {"r.globalSector = 1", "TypeError: Sorry, the attribute globalSector in Quenlo.GunRotator is read-only"},
        {"r.yaw = 'x'", "TypeError: yaw must be set to a float"},
        {"r.aimed = 'x'", "TypeError: aimed must be set to a bool"},
        {"r.forcedRotationDirection = 'x'", "TypeError: forcedRotationDirection must be set to an int"},
        {"r.turretNodes = 5", "TypeError: turretNodes must be set to a sequence of class ScriptObject"},
        {"r.barrelNodes = [barrel, object()]", "TypeError: barrelNodes element must be a PySceneGraphNode"},
        {"r.applyNodes(1)", "TypeError: applyNodes() takes no arguments."},
        {"r.update(1, 2)", "TypeError: update() expects 3 arguments of types float, float, float"},
        {"r.inShootSector(1, 'x')", "TypeError: () argument 2 must be set to a bool"},
        {"Quenlo.GunRotator(p)", "TypeError: PyRotator() expects 2 arguments of types ScriptObject, float"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.code), c.error) << c.code;
    // The refused list changed nothing.
    EXPECT_EQ(eval("r.barrelNodes"), "[]");
}

TEST_F(GunRotatorScript, NodesTakeTheRotations)
{
    ASSERT_EQ(run("r = Quenlo.GunRotator(p, 45)\nr.turretNodes = [turret]\nr.barrelNodes = (barrel,)\n"
                  "r.yaw = r.nodesYaw = 0.5\nr.pitch = -0.2\nr.applyNodes()"),
              "");
    EXPECT_EQ(eval("r.turretNodes[0] is turret"), "True");
    const float c = std::cos(0.5f);
    const float s = std::sin(0.5f);
    const Matrix& t = graph_->localMatrix(turret_);
    EXPECT_EQ(t.row(0), Vector4(c, 0.f, -s, 0.f));
    EXPECT_EQ(t.row(1), Vector4(0.f, 1.f, 0.f, 0.f));
    EXPECT_EQ(t.row(2), Vector4(s, 0.f, c, 0.f));
    EXPECT_EQ(t.row(3), Vector4(1.f, 2.f, 3.f, 1.f)); // the translation kept, w 1
    const float pc = std::cos(-0.2f);
    const float ps = std::sin(-0.2f);
    const Matrix& b = graph_->localMatrix(barrel_);
    EXPECT_EQ(b.row(0), Vector4(1.f, 0.f, 0.f, 0.f));
    EXPECT_EQ(b.row(1), Vector4(0.f, pc, ps, 0.f));
    EXPECT_EQ(b.row(2), Vector4(0.f, -ps, pc, 0.f));
    EXPECT_EQ(b.row(3), Vector4(1.f, 2.f, 3.f, 1.f));

    // update writes only when the node yaw or the pitch changed.
    ASSERT_EQ(run("r.pitch = 0.0\nr.update(0.1, 0.5, 0.0)"), "");
    graph_->localMatrix(turret_) = Matrix::identity();
    ASSERT_EQ(run("r.update(0.1, 0.5, 0.0)"), "");
    EXPECT_EQ(graph_->localMatrix(turret_), Matrix::identity());
    ASSERT_EQ(run("r.update(0.1, 0.7, -0.2)"), "");
    EXPECT_NE(graph_->localMatrix(turret_), Matrix::identity());

    // A node whose handle is gone is skipped.
    graph_->release(turret_);
    ASSERT_EQ(run("r.yaw = r.nodesYaw = 1.0\nr.applyNodes()"), "");
    EXPECT_FALSE(graph_->isLive(turret_));
    EXPECT_FALSE(graph_->isLive(barrel_)); // released with its parent

    // An empty list releases the old nodes.
    ASSERT_EQ(run("import sys\nn = sys.getrefcount(turret)\nr.turretNodes = []"), "");
    EXPECT_EQ(eval("(r.turretNodes, sys.getrefcount(turret) == n - 1)"), "([], True)");
}

} // namespace
