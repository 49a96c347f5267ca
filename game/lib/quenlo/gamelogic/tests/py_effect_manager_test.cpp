#include <gtest/gtest.h>

#include <memory>

#include "cstdmf/tests/scoped_capture.h"
#include "pyscript/tests/script_harness.h"
#include "quenlo/gamelogic/preload_contexts.h"
#include "quenlo/gamelogic/py_scene_nodes.h"
#include "quenlo/gamelogic/tests/fake_particles.h"

namespace {

using Logging::testing::ScopedCapture;
using ScriptHarness::eval;
using ScriptHarness::run;

void setGlobal(const char* name, PyObject* object)
{
    ASSERT_EQ(PyDict_SetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), name, object), 0);
    Py_DECREF(object);
}

class EffectManagerModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        graph_ = std::make_shared<SceneGraph::Graph>();
        fakes_.camera.graph = graph_;
        auto* owner = new PySceneGraph(graph_);
        setGlobal("node", new PySceneGraphNode(owner, graph_->createNode(0, Matrix::identity())));
        setGlobal("other", new PySceneGraphNode(owner, graph_->createNode(0, Matrix::identity())));
        setGlobal("graph", owner);
        ASSERT_EQ(run("import EffectManager as E, Math"), "");
    }
    void TearDown() override { EXPECT_EQ(run("node = other = graph = None"), ""); }

    fx::testing::FakeEffect& effect(int32_t id) { return *fakes_.particles.effect(id); }

    fx::testing::ScopedFakeEffects fakes_;
    std::shared_ptr<SceneGraph::Graph> graph_;
};

TEST_F(EffectManagerModule, CreationsAndStates)
{
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"E.createOnNode('fx/7', node)", "1"},
        {"E.createOnNodeByResId(8, node, None)", "2"},
        {"E.createOnPosition('fx/9', Math.Vector3(1, 2, 3), 0.5)", "3"},
        {"E.createOnPositionByResId(9, Math.Vector3(1, 2, 3))", "4"},
        {"E.createOnPosition('fx/9', (1, 2, 3))", "0"},
        {"E.createOnNode('fx/7', 5)", "0"},
        {"E.getResourceId(1), E.getResourceId(2), E.getResourceId(99)", "(7L, 8L, 0L)"},
        {"E.isStopped(0), E.isStopped(99), E.isStopped(1)", "(False, True, True)"},
        {"E.getEffectStatus(1), E.getEffectStatus(0)", "(1, 0)"},
        {"E.getLastUpdateAge(99), E.getIntensity(99), E.getLocalMatrix(99)", "(-1.0, 0.0, None)"},
        {"E.kill(0), E.start(-1), E.stop(0), E.setAlphaMultiplier(0, 1.0)", "(False, False, False, False)"},
        {"E.createOnNodeList('fx/7', (node,))", "[]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.expression), c.value) << c.expression;

    fx::EffectManager::instance().update(0.01);
    EXPECT_EQ(eval("E.isStopped(1), E.getEffectStatus(1), E.start(1)"), "(False, 2, False)");
    // Stop detaches by default; with False the effect stays on its node.
    EXPECT_EQ(eval("E.stop(1), E.isStopped(1)"), "(True, True)");
    EXPECT_EQ(graph_->parent(effect(1).ownNode.index), SceneGraph::Graph::kNoParent);
    EXPECT_NE(graph_->parent(effect(2).ownNode.index), SceneGraph::Graph::kNoParent);
    EXPECT_EQ(eval("E.stop(2, False)"), "True");
    EXPECT_NE(graph_->parent(effect(2).ownNode.index), SceneGraph::Graph::kNoParent);
    // A stopped effect past its emitting time and lifetime is done.
    effect(1).proto.maxEmittingDuration = 1.f;
    effect(1).effectAge = 5.f;
    EXPECT_EQ(eval("E.getEffectStatus(1), E.getLastUpdateAge(1)"), "(3, 5.0)");
    effect(1).proto.maxEmittingDuration = -1.f;
    EXPECT_EQ(eval("E.getEffectStatus(1)"), "1");

    EXPECT_EQ(eval("E.kill(3), E.kill(3), E.getResourceId(3)"), "(True, False, 0L)");
}

TEST_F(EffectManagerModule, ListsAndNodeLists)
{
    ScopedCapture capture;
    EXPECT_EQ(eval("E.createOnNodeList('fx/7', [node, 5, other])"), "[1, 2]");
    const auto lines = capture.matching("PySceneGraphNode");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "EffectManager: argument should be PySceneGraphNode object\n");
    EXPECT_EQ(lines[0].level, Logging::Level::Error);

    EXPECT_EQ(eval("E.createOnNode('fx/7', other)"), "3");
    EXPECT_EQ(eval("E.listKill([]), E.listKill((1,))"), "(True, False)");
    EXPECT_EQ(eval("E.listSetAlphaMultiplier([1, 3], 0.25), E.setAlphaMultiplier(2, 0.5)"), "(True, True)");
    EXPECT_EQ(effect(3).alpha, 0.25f);
    EXPECT_EQ(effect(2).alpha, 0.5f);
    // Intensities are clamped by the effect; an undeclared index changes
    // nothing.
    EXPECT_EQ(eval("E.setIntensity(1, 2.0), E.getIntensity(1), E.setIntensity(1, 0.2, 1), E.getIntensity(1, 1)"),
              "(True, 1.0, False, 0.0)");
    EXPECT_EQ(eval("E.listSetIntensity([1, 2], 0.75), E.getIntensity(2)"), "(True, 0.75)");

    EXPECT_EQ(run("E.listKill([1, 'x', 2])"), "SystemError: error return without exception set");
    EXPECT_EQ(capture.matching("listKill raised a python exception which will not be handled.").size(), 1u);
    EXPECT_EQ(eval("E.getResourceId(1), E.getResourceId(2), E.getResourceId(3)"), "(0L, 0L, 7L)");
    EXPECT_EQ(eval("E.listStop([3], False), E.isStopped(3)"), "(True, True)");
}

TEST_F(EffectManagerModule, MatricesAndGraphs)
{
    ScopedCapture capture;
    ASSERT_EQ(eval("E.createOnNode('fx/7', node)"), "1");
    EXPECT_EQ(eval("E.setLocalMatrix(1, None)"), "False");
    const auto lines = capture.matching("setLocalMatrix");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "EffectManager.setLocalMatrix: the second argument should a pyMatrix object\n");
    EXPECT_EQ(lines[0].level, Logging::Level::Trace);
    EXPECT_EQ(eval("E.setLocalMatrix(0, None)"), "False");
    EXPECT_EQ(capture.matching("setLocalMatrix").size(), 1u);
    EXPECT_EQ(eval("E.setLocalMatrix(42, Math.Matrix())"), "False");
    EXPECT_EQ(capture.matching("effect not found\t[42]").size(), 1u);

    ASSERT_EQ(run("m = Math.Matrix()\nm.setTranslate((4, 5, 6))"), "");
    EXPECT_EQ(eval("E.setLocalMatrix(1, m), tuple(E.getLocalMatrix(1).translation)"), "(True, (4.0, 5.0, 6.0))");
    EXPECT_EQ(eval("E.listDisplaceToWaveLocal([1], 2.5), tuple(E.getLocalMatrix(1).translation)"),
              "(True, (4.0, 2.5, 6.0))");
    EXPECT_EQ(run("E.listDisplaceToWaveLocal((1,), 2.5)"),
              "TypeError: () argument 1 must be set to a ScriptList object. Got tuple type instead.");

    EXPECT_EQ(eval("E.releaseSubTreeNodeEffects(5), E.releaseSceneGraphEffects(node)"), "(False, False)");
    EXPECT_EQ(eval("E.stopSubTreeNodeEffects(graph, True)"), "False");
    EXPECT_EQ(eval("E.stopSubTreeNodeEffects(node, False), E.isStopped(1)"), "(True, True)");
    EXPECT_EQ(eval("E.releaseSubTreeNodeEffects(node), E.getResourceId(1)"), "(True, 0L)");
    ASSERT_EQ(eval("E.createOnNode('fx/7', other)"), "2");
    EXPECT_EQ(eval("E.releaseSceneGraphEffects(graph), E.getResourceId(2)"), "(True, 0L)");
}

TEST_F(EffectManagerModule, SwitchesAndErrors)
{
    ASSERT_EQ(eval("E.createOnNode('fx/7', node)"), "1");
    EXPECT_EQ(eval("E.addabilityEffects('FALSE'), E.createOnNode('fx/7', node), E.getResourceId(1)"), "(None, 2, 0L)");
    EXPECT_EQ(eval("E.addabilityEffects(True), E.createOnNode('fx/7', node), E.getResourceId(2)"), "(None, 3, 7L)");
    EXPECT_EQ(eval("E.forceInvisible(3, True), E.setLogEnabled(True), E.debugSceneGraphEffectsList(3)"),
              "(None, None, None)");
    EXPECT_TRUE(effect(3).invisible);

    const struct {
        const char* call;
        const char* error;
    } cases[] = {
        {"E.addabilityEffects(1.5)", "TypeError: () argument 1 must be set to a bool"},
        {"E.setLogEnabled('yes')", "TypeError: () argument 1 must be set to a bool"},
        {"E.kill()", "TypeError: kill() expects 1 argument of type int32_t"},
        {"E.createOnNode('fx/7')",
         "TypeError: createOnNode() expects between 2 and 3 arguments of types OV::string, PyObject, PyObject"},
        {"E.setIntensity(1, 1.0, 'x')", "TypeError: () argument 3 optionally must be set to an uint32_t"},
        {"E.createOnNodeByResId('x', node)", "TypeError: () argument 1 must be set to a unsigned long"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.call), c.error) << c.call;
}

} // namespace

namespace {

class EffectPrototypes : public ::testing::Test {
protected:
    fx::testing::ScopedFakeEffects fakes_;
    fx::PreloadContextManager::Scope preload_;
};

TEST(EffectManagerNames, ModuleHoldsItsFunctionsAndConstants)
{
    ASSERT_EQ(run("import EffectManager as E"), "");
    EXPECT_EQ(eval("len([n for n in dir(E) if callable(getattr(E, n))])"), "34");
    EXPECT_EQ(eval("sorted(n for n in dir(E) if n.startswith('CONTEXT_'))"),
              "['CONTEXT_PRELOAD_BATTLE', 'CONTEXT_PRELOAD_DOCK']");
}

TEST_F(EffectPrototypes, QueriesByPath)
{
    fx::EffectPrototype smoke;
    smoke.maxEmittingDuration = 2.5f;
    smoke.systems = {{"particles/textures/effect1.dds", "glow1.png", "", 6, 0},
                     {"effect2", "glow2.png", "motion2.dds", 6, 2},
                     {"", "glow3.png", "motion3.dds", 4, 1}};
    fakes_.particles.prototypesByPath["fx/smoke"] = smoke;
    fakes_.particles.prototypesByPath["fx/endless"] = {};
    fakes_.particles.names = {{"effect1", "res/fx/effect1.dds"}, {"glow2", "res/fx/glow2.png"}};
    ASSERT_EQ(run("import EffectManager as E"), "");

    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"E.getMaxEmittingDuration('fx/smoke'), E.getMaxEmittingDuration('fx/endless')", "(2.5, -1.0)"},
        {"E.getEffectPrerequisites('fx/smoke')",
         "['res/fx/effect1.dds', 'effect2', '', 'glow1.png', 'res/fx/glow2.png', 'motion2.dds']"},
        {"E.getEffectPrerequisites('fx/endless')", "[]"},
        {"E.getMaxEmittingDuration('fx/none')", "KeyError: 'EffectManager.getMaxEmittingDuration: fx/none not found'"},
        {"E.getEffectPrerequisites('fx/none')", "KeyError: 'EffectManager.getEffectPrerequisites: fx/none not found'"},
        {"E.CONTEXT_PRELOAD_DOCK, E.CONTEXT_PRELOAD_BATTLE", "(0, 1)"},
        {"E.purgeAllCachedParticles()", "None"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.expression), c.value) << c.expression;
    EXPECT_EQ(fakes_.particles.purges, 1);
}

TEST_F(EffectPrototypes, PreloadListsFollowTheContext)
{
    ASSERT_EQ(run("import EffectManager as E"), "");
    const struct {
        const char* code;
        const char* error;
    } errors[] = {
        {"E.addRefsToPreload(0, ['fx/1'])", "TypeError: parameter paths has invalid type, only set allowed"},
        {"E.addRefsToPreload(0, frozenset(['fx/1']))", "TypeError: parameter paths has invalid type, only set allowed"},
        {"E.addRefsToPreload(0, set([5]))", "TypeError: expected string or Unicode object, int found"},
    };
    for (const auto& c : errors)
        EXPECT_EQ(run(c.code), c.error) << c.code;

    const fx::PreloadContextManager& manager = *fx::PreloadContextManager::instance();
    EXPECT_TRUE(manager.list(0).empty());
    ASSERT_EQ(run("E.addRefsToPreload(E.CONTEXT_PRELOAD_DOCK, set(['fx/1', 'fx/2', u'fx/2']))\n"
                  "E.addRefsToPreload(E.CONTEXT_PRELOAD_BATTLE, set(['fx/2', 'fx/3']))\n"
                  "E.addRefsToPreload(2, set(['fx/3']))\n"
                  "E.addRefsToPreload(0, set())"),
              "");
    EXPECT_EQ(manager.list(0).size(), 2u);
    EXPECT_EQ(manager.list(1).size(), 2u);

    // The current context prepares its pending entries only.
    ASSERT_EQ(run("E.setContext(0)"), "");
    EXPECT_EQ(fakes_.particles.filled.size(), 2u);
    EXPECT_TRUE(fakes_.particles.dropped.empty());
    // Dock to battle: both-list effect stays, dock-only one is dropped.
    ASSERT_EQ(run("E.setContext(E.CONTEXT_PRELOAD_BATTLE)"), "");
    EXPECT_EQ(fakes_.particles.filled.size(), 4u);
    EXPECT_EQ(fakes_.particles.dropped, std::vector<uint64_t>{1});
    EXPECT_TRUE(manager.list(0).empty());
    EXPECT_EQ(manager.currentContext(), 1);
    // Between two battle values the battle list is prepared, then emptied.
    ASSERT_EQ(run("E.addRefsToPreload(1, set(['fx/4']))\nE.setContext(2)"), "");
    EXPECT_EQ(fakes_.particles.filled.size(), 5u);
    EXPECT_EQ(fakes_.particles.dropped.size(), 1u);
    EXPECT_TRUE(manager.list(1).empty());
}

TEST_F(EffectPrototypes, NonStringStopsTheWalkAndKeepsEarlierElements)
{
    ASSERT_EQ(run("import EffectManager as E\n"
                  "class S(set):\n"
                  "  def __iter__(self): return iter(['fx/5', 7, 'fx/6'])\n"),
              "");
    EXPECT_EQ(run("E.addRefsToPreload(0, S())"), "TypeError: expected string or Unicode object, int found");
    const auto& dock = fx::PreloadContextManager::instance()->list(0);
    EXPECT_EQ(dock.size(), 1u);
    EXPECT_TRUE(dock.contains(5));
}

} // namespace
