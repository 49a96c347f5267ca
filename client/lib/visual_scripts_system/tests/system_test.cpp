#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "graph_fixture.h"
#include "visual_scripts_system/nodes/builtin_nodes.h"
#include "visual_scripts_system/nodes/node_services.h"
#include "visual_scripts_system/system.h"

namespace vs::testing {
namespace {

using Logging::testing::ScopedCapture;

constexpr const char* kSystem = "VisualScripts:System";

// What the test nodes did, in order: "<id>" for a run, "reset <id>".
std::vector<std::string>& journal()
{
    static std::vector<std::string> entries;
    return entries;
}

// Records each run; fires "out". Its "rounds" parameter says how often it
// fires (forever when 0): a self-linked node then runs that many times.
class RecordNode : public BaseNode {
public:
    RecordNode()
    {
        addInputSlot("in", FLOW);
        addOutputSlot("out", FLOW);
    }
    std::string_view typeName() const override { return "Record"; }
    std::span<Parameter> parameters() override { return {&rounds_, 1}; }
    bool work(float) override
    {
        journal().push_back(std::to_string(id) + (inputs[0].value.flowActive() ? "" : " without flow"));
        ++runs_;
        const int32_t rounds = rounds_.value.getValueCopy<int32_t>();
        if (rounds == 0 || runs_ < rounds) {
            fire(0);
        }
        return true;
    }
    void reset() override { journal().push_back("reset " + std::to_string(id)); }

private:
    Parameter rounds_{"rounds", Variable(INT)};
    int32_t runs_ = 0;
};

// Fires "out" and waits for one more tick before it finishes.
class WaitNode : public BaseNode {
public:
    WaitNode()
    {
        addInputSlot("in", FLOW);
        addOutputSlot("out", FLOW);
    }
    std::string_view typeName() const override { return "Wait"; }
    bool work(float) override
    {
        journal().push_back("wait " + std::to_string(id) + (inputs[0].value.flowActive() ? "" : " without flow"));
        fire(0);
        return ++runs_ % 2 == 0;
    }
    void reset() override { journal().push_back("reset " + std::to_string(id)); }

private:
    int runs_ = 0;
};

class SystemTest : public GraphTest {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        NodesRegistrator::registerType<RecordNode>(categories::flow, "Record");
        NodesRegistrator::registerType<WaitNode>(categories::flow, "Wait");
        journal().clear();
    }

    void use(const std::string& body)
    {
        system_.clear();
        system_.setGraph(load(body));
    }

    System system_;
};

TEST_F(SystemTest, SelfLoopStopsAfterTheExecutionLimit)
{
    use("<nodes>" + node("GameStart", 1) + node("Record", 2) + "</nodes><connections>" + connection(1, 0, 2, 0) +
        connection(2, 0, 2, 0) + "</connections>");
    system_.invoke("GameStart", {{"out", Variant(FlowType{})}});
    ScopedCapture capture;
    system_.tick(0.1f);
    EXPECT_EQ(logged(capture, kSystem),
              std::vector<std::string>{"Infinite recursion detected. current calls count 300\n"});
    // GameStart and 299 runs of the loop, each finished; the queued run is
    // aborted with its reset.
    EXPECT_EQ(std::count_if(journal().begin(), journal().end(), [](const std::string& e) { return e[0] == '2'; }), 299);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "reset 2"), 300);
    EXPECT_EQ(journal().back(), "reset 2");
    EXPECT_EQ(system_.queuedCount(), 0u);
    EXPECT_EQ(system_.waitingCount(), 0u);
}

TEST_F(SystemTest, ExactlyThreeHundredExecutionsLogNothing)
{
    use("<nodes>" + node("GameStart", 1) + node("Record", 2, "<parameters><rounds>299</rounds></parameters>") +
        "</nodes><connections>" + connection(1, 0, 2, 0) + connection(2, 0, 2, 0) + "</connections>");
    system_.invoke("GameStart", {{"out", Variant(FlowType{})}});
    ScopedCapture capture;
    system_.tick(0.1f);
    EXPECT_TRUE(logged(capture, kSystem).empty());
    EXPECT_EQ(system_.queuedCount(), 0u);
}

TEST_F(SystemTest, TheLastLinkedNodeRunsFirst)
{
    use("<nodes>" + node("GameStart", 1) + node("Record", 2) + node("Record", 3) + "</nodes><connections>" +
        connection(1, 0, 2, 0) + connection(1, 0, 3, 0) + "</connections>");
    system_.invoke("GameStart", {{"out", Variant(FlowType{})}});
    EXPECT_TRUE(journal().empty()); // events run at the next tick
    system_.tick(0.1f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"3", "reset 3", "2", "reset 2"}));
}

TEST_F(SystemTest, WaitingNodesKeepTheirFlowAndRunFirstNextTick)
{
    const std::string once = "<parameters><rounds>1</rounds></parameters>";
    use("<nodes>" + node("GameStart", 1) + node("Wait", 2) + node("Record", 3, once) +
        node("TriggerNode", 4, "<parameters><name>door</name></parameters>") + node("Record", 5, once) +
        "</nodes><connections>" + connection(1, 0, 2, 0) + connection(2, 0, 3, 0) + connection(4, 0, 5, 0) +
        "</connections>");
    system_.invoke("GameStart", {{"out", Variant(FlowType{})}});
    system_.tick(0.1f);
    // The waiting node's output ran its linked node in the same tick.
    EXPECT_EQ(journal(), (std::vector<std::string>{"wait 2", "3", "reset 3"}));
    EXPECT_EQ(system_.waitingCount(), 1u);

    journal().clear();
    system_.invoke("door", {{"activated", Variant(FlowType{true})}});
    system_.tick(0.1f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"wait 2", "reset 2", "3", "reset 3", "5", "reset 5"}));
    EXPECT_EQ(system_.waitingCount(), 0u);
}

TEST_F(SystemTest, ClearDropsWaitingNodesWithoutReset)
{
    use("<nodes>" + node("GameStart", 1) + node("Wait", 2) + "</nodes><connections>" + connection(1, 0, 2, 0) +
        "</connections>");
    system_.invoke("GameStart", {{"out", Variant(FlowType{})}});
    system_.tick(0.1f);
    ASSERT_EQ(system_.waitingCount(), 1u);
    journal().clear();
    system_.clear();
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(system_.waitingCount(), 0u);
    EXPECT_TRUE(system_.graph().nodes.empty());
}

TEST_F(SystemTest, WrongInvocationsQueueNothing)
{
    use("<nodes>" + node("GameStart", 1) + node("TriggerNode", 2, "<parameters><name>door</name></parameters>") +
        node("Record", 3) + "</nodes><connections>" + connection(1, 0, 3, 0) + connection(2, 0, 3, 0) +
        "</connections>");
    ScopedCapture capture;
    system_.invoke("", {});
    system_.invoke("nothing", {});
    system_.invoke("GameStart", {{"other", Variant(int32_t(1))}});
    system_.invoke("door", {{"origin", Variant(int32_t(1))},
                            {"activated", Variant(FlowType{true})},
                            {"deactivated", Variant(FlowType{})}});
    BaseNode& record = *system_.graph().nodes[2];
    system_.pushEventNodeToWork(record);
    EXPECT_EQ(logged(capture, kSystem),
              (std::vector<std::string>{
                  "Trying to call event with empty name\n", "event node with name nothing not found\n",
                  "value for slot out not setted in node GameStart \n",
                  "parameter origin have different type with slot type\n", "node with class Record not event\n"}));
    EXPECT_EQ(system_.queuedCount(), 0u);
    // The slot written before the failure keeps its value.
    EXPECT_TRUE(system_.graph().nodes[1]->outputs[0].value.flowActive());
}

TEST_F(SystemTest, UnlinkedOutputsNeedNoParameter)
{
    use("<nodes>" + node("TriggerNode", 2, "<parameters><name>door</name></parameters>") + node("Record", 3) +
        "</nodes><connections>" + connection(2, 0, 3, 0) + "</connections>");
    system_.invoke("door", {{"activated", Variant(FlowType{true})}, {"unused", Variant(1.f)}});
    EXPECT_EQ(system_.queuedCount(), 1u);
}

TEST(InvokeParams, ValuesAreHandedOutOnce)
{
    InvokeParams params{{"x", Variant(int32_t(4))}};
    ScopedCapture capture;
    EXPECT_FALSE(params.extract("y").has_value());
    ASSERT_TRUE(params.extract("x").has_value());
    EXPECT_FALSE(params.extract("x").has_value());
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].text, "re-reading parameter with name x\n");
    EXPECT_EQ(capture.records()[0].functionName, "vs::InvokeParams::extract");
}

} // namespace
} // namespace vs::testing
