#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "pyscript/tests/script_harness.h"
#include "triggers_system/py_model.h"
#include "triggers_system/space_triggers.h"
#include "triggers_system/triggers_system.h"
#include "visual_scripts_system/nodes/builtin_nodes.h"
#include "visual_scripts_system/system.h"

namespace Triggers {
namespace {

using Logging::testing::ScopedCapture;

Matrix at(float x, float y, float z, float scale = 2.f)
{
    Matrix m = Matrix::identity();
    m.m[0][0] = m.m[1][1] = m.m[2][2] = scale;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

struct FakeModel : PlayerModel {
    std::optional<BoundingBox> box = BoundingBox{{-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}};
    Matrix transform = Matrix::identity();
    std::optional<BoundingBox> localBoundingBox() const override { return box; }
    Matrix worldTransform() const override { return transform; }
};

// A space's visual scripts with trigger nodes "a" and "b"; records the events
// each update raised.
class TriggersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vs::Graph graph;
        for (const char* name : {"a", "b", ""}) {
            auto node = std::make_unique<vs::TriggerNode>();
            node->parameters()[0].value.setValue(std::string(name));
            graph.eventNodes[name] = node.get();
            graph.nodes.push_back(std::move(node));
        }
        scripts_.setGraph(std::move(graph));
        model_->transform = at(100.f, 0.f, 0.f, 1.f);
    }

    // "<name> on|off <origin x>" per event raised by one update.
    std::vector<std::string> update()
    {
        triggers_.update();
        std::vector<std::string> events;
        for (const auto& node : scripts_.graph().nodes) {
            const bool on = node->outputs[0].value.flowActive();
            const bool off = node->outputs[1].value.flowActive();
            if (on || off) {
                EXPECT_NE(on, off);
                events.push_back(std::string(node->name()) + (on ? " on " : " off ") +
                                 std::to_string(int(node->outputs[2].value.getValueCopy<Vector3>().x)));
            }
        }
        scripts_.tick(0.f);
        return events;
    }

    void moveTo(float x) { model_->transform = at(x, 0.f, 0.f, 1.f); }

    vs::System scripts_;
    TriggersSystem triggers_{scripts_};
    std::shared_ptr<FakeModel> model_ = std::make_shared<FakeModel>();
};

using Events = std::vector<std::string>;

TEST_F(TriggersTest, EnteringAndLeavingRaiseEvents)
{
    EXPECT_EQ(triggers_.addTrigger("a", at(10.f, 0.f, 0.f)), 1);
    EXPECT_EQ(triggers_.addTrigger("b", at(20.f, 0.f, 0.f)), 2);
    EXPECT_EQ(update(), Events{}); // no player data
    triggers_.setPlayerData(1, model_);
    EXPECT_EQ(update(), Events{});
    moveTo(10.f);
    EXPECT_EQ(update(), Events{"a on 10"});
    EXPECT_EQ(update(), Events{});
    moveTo(20.f);
    EXPECT_EQ(update(), (Events{"a off 10", "b on 20"}));
}

TEST_F(TriggersTest, TriggersAddedAroundThePlayerActivateOnTheNextUpdate)
{
    triggers_.setPlayerData(1, model_);
    moveTo(10.f);
    triggers_.addTrigger("a", at(10.f, 0.f, 0.f));
    triggers_.addTrigger("", at(10.f, 0.f, 0.f));
    triggers_.addTrigger("b", at(50.f, 0.f, 0.f));
    // The unnamed trigger raises its event under the empty name, which the
    // visual scripts refuse.
    ScopedCapture capture;
    EXPECT_EQ(update(), Events{"a on 10"});
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].text, "Trying to call event with empty name\n");
}

TEST_F(TriggersTest, RemovingOrPausingRaisesNothing)
{
    const uint16_t a = triggers_.addTrigger("a", at(10.f, 0.f, 0.f));
    triggers_.setPlayerData(1, model_);
    moveTo(10.f);
    EXPECT_EQ(update(), Events{"a on 10"});
    triggers_.removeTrigger(a);
    moveTo(100.f);
    EXPECT_EQ(update(), Events{});

    triggers_.addTrigger("a", at(10.f, 0.f, 0.f));
    moveTo(10.f);
    EXPECT_EQ(update(), Events{"a on 10"});
    triggers_.clearPlayerData();
    EXPECT_EQ(update(), Events{});
    triggers_.setPlayerData(1, model_);
    EXPECT_EQ(update(), Events{}); // same place: the kept flag still holds
    triggers_.clearPlayerData();
    moveTo(100.f);
    triggers_.setPlayerData(1, model_);
    EXPECT_EQ(update(), Events{"a off 10"});
}

TEST_F(TriggersTest, AModelWithoutABoxLeavesEveryTrigger)
{
    triggers_.addTrigger("a", at(10.f, 0.f, 0.f));
    triggers_.addTrigger("b", at(10.f, 0.f, 0.f));
    triggers_.setPlayerData(1, model_);
    moveTo(10.f);
    EXPECT_EQ(update(), (Events{"a on 10", "b on 10"}));
    model_->box.reset();
    EXPECT_EQ(update(), (Events{"a off 10", "b off 10"}));
}

TEST_F(TriggersTest, PlayerDataReplacedOrWithoutModel)
{
    triggers_.addTrigger("a", at(10.f, 0.f, 0.f));
    triggers_.setPlayerData(1, model_);
    auto other = std::make_shared<FakeModel>();
    other->transform = at(10.f, 0.f, 0.f, 1.f);
    ScopedCapture capture;
    triggers_.setPlayerData(2, other);
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].text, "previous player data with id 1 not cleared before assigning new\n");
    EXPECT_EQ(capture.records()[0].category, "Triggers");
    EXPECT_EQ(update(), Events{"a on 10"});

    triggers_.clearPlayerData();
    triggers_.setPlayerData(3, nullptr);
    EXPECT_EQ(triggers_.playerData().id, 3u);
    EXPECT_TRUE(triggers_.playerData().set);
    EXPECT_EQ(update(), Events{});
}

TEST_F(TriggersTest, IdsAreReusedAndLimited)
{
    std::vector<uint16_t> ids;
    for (int i = 0; i < 256; ++i) {
        ids.push_back(triggers_.addTrigger("t" + std::to_string(i), at(float(i), 0.f, 0.f)));
    }
    EXPECT_EQ(ids.front(), 1);
    EXPECT_EQ(ids.back(), 256);
    {
        ScopedCapture capture;
        EXPECT_EQ(triggers_.addTrigger("extra", Matrix::identity()), 0);
        ASSERT_EQ(capture.records().size(), 1u);
        EXPECT_EQ(capture.records()[0].category, "Triggers");
        EXPECT_EQ(capture.records()[0].level, Logging::Level::Error);
    }
    EXPECT_EQ(triggers_.triggers().size(), 256u);

    triggers_.removeTrigger(0);
    triggers_.removeTrigger(300);
    EXPECT_EQ(triggers_.triggers().size(), 256u);
    triggers_.removeTrigger(5);
    triggers_.removeTrigger(5);
    triggers_.removeTrigger(9);
    EXPECT_EQ(triggers_.triggers().size(), 254u);
    EXPECT_EQ(triggers_.addTrigger("x", Matrix::identity()), 9);
    EXPECT_EQ(triggers_.addTrigger("y", Matrix::identity()), 5);
    // The records moved into the freed places are still reached by their ids.
    triggers_.removeTrigger(256);
    for (const auto& trigger : triggers_.triggers()) {
        EXPECT_NE(trigger.name, "t255");
    }
    EXPECT_EQ(triggers_.triggers().size(), 255u);
}

// The script module, on a camera space that holds the triggers above.
class TriggersModuleTest : public TriggersTest, public SpaceTriggers {
protected:
    void SetUp() override
    {
        TriggersTest::SetUp();
        setSpaceTriggers(this);
        ASSERT_EQ(ScriptHarness::run("import Triggers"), "");
    }
    void TearDown() override
    {
        setSpaceTriggers(nullptr);
        ASSERT_EQ(ScriptHarness::run("model = None"), "");
    }
    TriggersSystem* cameraSpaceTriggers() override { return &triggers_; }
};

TEST_F(TriggersModuleTest, ScriptsSetAndClearThePlayersModel)
{
    PyModel* model = new PyModel;
    model->setLocalBoundingBox(BoundingBox{{-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}});
    model->setWorldTransform(at(10.f, 0.f, 0.f, 1.f));
    PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
    PyDict_SetItemString(globals, "model", model);
    Py_DECREF(model);
    triggers_.addTrigger("a", at(10.f, 0.f, 0.f));

    EXPECT_EQ(ScriptHarness::run("Triggers.setPlayerData(7, model)"), "");
    EXPECT_EQ(triggers_.playerData().id, 7u);
    EXPECT_EQ(model->refCount(), 2);
    EXPECT_EQ(update(), Events{"a on 10"});
    EXPECT_EQ(ScriptHarness::run("Triggers.clearPlayerData()"), "");
    EXPECT_EQ(model->refCount(), 1);
    EXPECT_FALSE(triggers_.playerData().set);
    EXPECT_EQ(ScriptHarness::run("Triggers.setPlayerData(1, None)"), "");
    EXPECT_TRUE(triggers_.playerData().set);

    EXPECT_EQ(ScriptHarness::run("Triggers.setPlayerData(1, 5)"),
              "TypeError: () argument 2 must be set to a PyModel or None");
    EXPECT_EQ(ScriptHarness::run("Triggers.setPlayerData(1)"),
              "TypeError: setPlayerData() expects 2 arguments of types size_t, PyModel");
    EXPECT_EQ(ScriptHarness::run("Triggers.clearPlayerData(1)"), "TypeError: clearPlayerData() takes no arguments.");
}

} // namespace
} // namespace Triggers
