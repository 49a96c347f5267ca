#include "quenlo/gamelogic/effect_registry.h"

#include <gtest/gtest.h>

#include <limits>

#include "cstdmf/tests/scoped_capture.h"
#include "pyscript/tests/script_harness.h"
#include "quenlo/gamelogic/tests/fake_particles.h"

namespace fx {
namespace {

using Logging::testing::ScopedCapture;
using ScriptHarness::eval;
using ScriptHarness::run;
using testing::ScopedFakeEffects;

EffectManager& registry()
{
    return EffectManager::instance();
}

ScriptObject scriptGlobal(const char* name)
{
    return ScriptObject::borrow(PyDict_GetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), name));
}

TEST(EffectRegistry, IdsRunUpAndFailuresUseNone)
{
    ScopedFakeEffects fakes;
    ScopedCapture capture;
    EXPECT_EQ(registry().createEffect(1, nullptr), 1);
    EXPECT_EQ(registry().createEffect(1, nullptr), 2);
    EXPECT_EQ(registry().createEffect(testing::FakeParticles::kBroken, nullptr), 0);
    EXPECT_EQ(registry().createEffect(1, nullptr), 3);
    const auto lines = capture.matching("Can't load system");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "EffectManager::createEffect: Can't load system 1234\n");
    EXPECT_EQ(lines[0].level, Logging::Level::Error);

    // 4095 live effects refuse a creation silently; 4094 do not.
    fakes.particles.extraLive = 4095 - 3;
    EXPECT_EQ(registry().createEffect(1, nullptr), 0);
    fakes.particles.extraLive = 4094 - 3;
    EXPECT_EQ(registry().createEffect(1, nullptr), 4);
    EXPECT_EQ(capture.matching("EffectManager").size(), 1u);

    // Without a particle runtime nothing is made.
    registry().setServices({});
    EXPECT_EQ(registry().createEffect(1, nullptr), 0);
    EXPECT_EQ(capture.matching("Can't load system 1\n").size(), 1u);
}

TEST(EffectRegistry, IdsStopAtTheLargestOne)
{
    ScopedFakeEffects fakes;
    registry().resetForTests(std::numeric_limits<int32_t>::max() - 1);
    EXPECT_EQ(registry().createEffect(1, nullptr), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(registry().createEffect(1, nullptr), 0);
    EXPECT_EQ(fakes.particles.effects.size(), 1u); // nothing made for the refusal
}

TEST(EffectRegistry, EffectsStartAtTheNextUpdateNewestFirst)
{
    ScopedFakeEffects fakes;
    const int32_t a = registry().createEffect(1, nullptr);
    const int32_t b = registry().createEffect(1, nullptr);
    EXPECT_FALSE(fakes.particles.effect(a)->isRunning);
    registry().update(0.01);
    EXPECT_TRUE(fakes.particles.effect(a)->isRunning);
    EXPECT_GT(fakes.particles.effect(a)->startedAt, fakes.particles.effect(b)->startedAt);
    EXPECT_FALSE(registry().startEffect(a)); // already running
    EXPECT_FALSE(registry().startEffect(99));
}

TEST(EffectRegistry, AutomaticStopCountsFromTheSecondRuntimeUpdate)
{
    const struct {
        float duration;
        double stopAfter; // seconds after the update that saw count 2; < 0: never
    } cases[] = {{3.f, 3.0}, {80.f, 50.0}, {-1.f, -1.0}};
    for (const auto& c : cases) {
        ScopedFakeEffects fakes;
        fakes.particles.prototypes[5].maxEmittingDuration = c.duration;
        const int32_t id = registry().createEffect(5, nullptr);
        registry().update(0.5);
        testing::FakeEffect* effect = fakes.particles.effect(id);
        effect->updates = 1;
        registry().update(0.5);
        effect->updates = 2;
        registry().update(0.5); // re-armed here
        effect->updates = 3;
        double elapsed = 0.0;
        while (effect->isRunning && elapsed < 100.0) {
            registry().update(0.25);
            elapsed += 0.25;
        }
        if (c.stopAfter < 0)
            EXPECT_TRUE(effect->isRunning) << c.duration;
        else
            EXPECT_DOUBLE_EQ(elapsed, c.stopAfter) << c.duration;
    }

    // Fewer than two runtime updates: stopped only 10 s late.
    ScopedFakeEffects fakes;
    fakes.particles.prototypes[5].maxEmittingDuration = 3.f;
    const int32_t id = registry().createEffect(5, nullptr);
    registry().update(1.0); // started at clock 1: nominal stop at 4
    registry().update(12.9);
    EXPECT_TRUE(fakes.particles.effect(id)->isRunning);
    registry().update(0.2);
    EXPECT_FALSE(fakes.particles.effect(id)->isRunning);
}

TEST(EffectRegistry, StopsLingerAndReleases)
{
    ScopedFakeEffects fakes;
    // Stopped before its start: released at the next update, started first.
    const int32_t early = registry().createEffect(1, nullptr);
    const std::shared_ptr<testing::FakeEffect> kept = fakes.particles.effects.rbegin()->second;
    EXPECT_TRUE(registry().stopEffect(early, false));
    registry().update(0.01);
    EXPECT_EQ(kept->starts, 1);
    EXPECT_EQ(registry().findEffect(early), nullptr);
    EXPECT_TRUE(registry().entries().empty());

    // A running effect lingers for its particles' lifetime.
    const int32_t id = registry().createEffect(1, nullptr);
    registry().update(0.01);
    testing::FakeEffect* effect = fakes.particles.effect(id);
    effect->lifetime = 2.f;
    EXPECT_TRUE(registry().stopEffect(id, false));
    EXPECT_FALSE(effect->isRunning);
    EXPECT_EQ(effect->lightRemovals, 1);
    EXPECT_EQ(fakes.textures.released, (std::vector<std::vector<uint64_t>>{{7}}));
    registry().update(1.0);
    EXPECT_NE(registry().findEffect(id), nullptr);
    registry().update(1.0);
    EXPECT_EQ(registry().findEffect(id), nullptr);
    EXPECT_FALSE(registry().stopEffect(id, false));
    EXPECT_FALSE(registry().releaseEffect(id));
}

TEST(EffectRegistry, OnlyTheFirstReleaseCallbackRunsAndKillRunsNone)
{
    ScopedFakeEffects fakes;
    ASSERT_EQ(run("calls = []\n"
                  "def first(): calls.append('first')\n"
                  "def second(): calls.append('second')\n"),
              "");
    const int32_t id = registry().createEffect(1, nullptr);
    registry().addReleaseCallback(id, scriptGlobal("first"));
    registry().addReleaseCallback(id, scriptGlobal("second"));
    registry().addReleaseCallback(id, scriptGlobal("calls")); // not callable: ignored
    EXPECT_EQ(eval("calls"), "[]");
    registry().update(0.01);
    EXPECT_EQ(eval("calls"), "[]");
    fakes.particles.effect(id)->lifetime = 0.f;
    registry().stopEffect(id, false);
    registry().update(0.01);
    EXPECT_EQ(eval("calls"), "['first']");

    // The interpreter's shutdown drops the callables.
    const int32_t later = registry().createEffect(1, nullptr);
    registry().addReleaseCallback(later, scriptGlobal("first"));
    registry().dropScriptCallbacks();
    EXPECT_FALSE(registry().notifyReleased(later));

    const int32_t killed = registry().createEffect(1, nullptr);
    registry().addReleaseCallback(killed, scriptGlobal("first"));
    EXPECT_TRUE(registry().releaseEffect(killed));
    registry().purgeReleased();
    registry().update(0.01);
    EXPECT_EQ(eval("calls"), "['first']");
}

// A release callback that kills, creates and purges during the release pass.
PyObject* meddle(PyObject*, PyObject*)
{
    for (const auto& entry : std::vector<EffectManager::EffectEntry>(registry().entries()))
        registry().releaseEffect(entry.id);
    registry().purgeReleased();
    registry().createEffect(1, nullptr);
    registry().stopEffect(registry().createEffect(1, nullptr), false);
    Py_RETURN_NONE;
}

TEST(EffectRegistry, CallbacksMayChangeTheRegistryDuringTheReleasePass)
{
    ScopedFakeEffects fakes;
    static PyMethodDef method{"meddle", &meddle, METH_NOARGS, nullptr};
    const ScriptObject callback = ScriptObject::steal(PyCFunction_New(&method, nullptr));
    for (int i = 0; i < 3; ++i) {
        const int32_t id = registry().createEffect(1, nullptr);
        registry().addReleaseCallback(id, callback);
    }
    registry().update(0.01);
    for (const auto& entry : std::vector<EffectManager::EffectEntry>(registry().entries())) {
        fakes.particles.effect(entry.id)->lifetime = 0.f;
        registry().stopEffect(entry.id, false);
    }
    registry().update(0.01);
    // The first callback killed the others and made two new effects.
    EXPECT_EQ(registry().entries().size(), 2u);
    registry().update(0.01);
    EXPECT_EQ(registry().entries().size(), 1u);
}

TEST(EffectRegistry, ReplayJumpsSkipShortEffects)
{
    ScopedFakeEffects fakes;
    fakes.particles.prototypes[2].maxEmittingDuration = 2.f;
    fakes.particles.prototypes[3].maxEmittingDuration = -1.f;
    fakes.replay.playing = true;
    registry().update(6.0);
    EXPECT_EQ(registry().createEffect(2, nullptr), 0);
    EXPECT_NE(registry().createEffect(3, nullptr), 0);
    EXPECT_NE(registry().createEffect(4, nullptr), 0); // no prototype: made
    registry().update(4.0);
    EXPECT_NE(registry().createEffect(2, nullptr), 0);
    fakes.replay.playing = false;
    registry().update(6.0);
    EXPECT_NE(registry().createEffect(2, nullptr), 0);
}

TEST(EffectRegistry, ReplaceExistingReleasesEarlierEffects)
{
    ScopedFakeEffects fakes;
    registry().createEffect(1, nullptr);
    registry().createEffect(1, nullptr);
    registry().replaceExisting = true;
    const int32_t id = registry().createEffect(1, nullptr);
    ASSERT_EQ(registry().entries().size(), 1u);
    EXPECT_EQ(registry().entries()[0].id, id);
    EXPECT_EQ(fakes.particles.destroyed, 2);
}

TEST(EffectRegistry, SubTreesAndGraphs)
{
    ScopedFakeEffects fakes;
    auto graph = std::make_shared<SceneGraph::Graph>();
    const uint16_t mast = graph->createNode(SceneGraph::Graph::kNoParent, Matrix::identity());
    const uint16_t top = graph->createNode(mast, Matrix::identity());
    for (int i = 0; i < 300; ++i)
        ASSERT_NE(registry().createOnNode(1, {graph, top}, {}), 0);
    const int32_t elsewhere = registry().createOnNode(1, {graph, graph->createNode(0, Matrix::identity())}, {});

    // Stopping with detach: every match stopped once, placed in the world.
    registry().update(0.01);
    registry().stopSubTree({graph, mast}, false);
    int stopped = 0;
    for (const auto& [slot, effect] : fakes.particles.effects)
        stopped += effect->isRunning ? 0 : 1;
    EXPECT_EQ(stopped, 300);

    registry().releaseSubTree({graph, mast});
    EXPECT_EQ(fakes.particles.destroyed, 300);
    ASSERT_EQ(registry().entries().size(), 1u);
    EXPECT_EQ(registry().entries()[0].id, elsewhere);

    registry().releaseSceneGraph(graph.get());
    EXPECT_TRUE(registry().entries().empty());
}

TEST(EffectRegistry, PlacedOnAPositionInTheCameraSpace)
{
    ScopedFakeEffects fakes;
    EXPECT_EQ(registry().createOnPosition(1, {1.f, 2.f, 3.f}, 0.f, {}), 0); // no camera space
    fakes.camera.graph = std::make_shared<SceneGraph::Graph>();
    const int32_t id = registry().createOnPosition(1, {1.f, 2.f, 3.f}, 0.5f, {});
    ASSERT_NE(id, 0);
    const SceneGraph::NodeHandle node = fakes.particles.effect(id)->ownNode;
    EXPECT_EQ(node.graph, fakes.camera.graph);
    const Matrix& m = node.graph->localMatrix(node.index);
    EXPECT_EQ(m.row(0), Vector4(std::cos(0.5f), 0.f, -std::sin(0.5f), 0.f));
    EXPECT_EQ(m.row(3), Vector4(1.f, 2.f, 3.f, 1.f));

    // Stopping with detach keeps the effect where it is in the world.
    const uint16_t parent = node.graph->createNode(0, Matrix::identity());
    Matrix moved = Matrix::identity();
    moved.setRow(3, {10.f, 0.f, 0.f, 1.f});
    node.graph->localMatrix(parent) = moved;
    node.graph->addChild(parent, node.index);
    registry().stopEffect(id, true);
    EXPECT_EQ(node.graph->parent(node.index), SceneGraph::Graph::kNoParent);
    EXPECT_EQ(node.graph->localMatrix(node.index).row(3), Vector4(11.f, 2.f, 3.f, 1.f));
}

} // namespace
} // namespace fx
