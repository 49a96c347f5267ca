#include <gtest/gtest.h>

#include "graph_fixture.h"
#include "visual_scripts_system/nodes/builtin_nodes.h"

namespace vs::testing {
namespace {

using Logging::testing::ScopedCapture;

constexpr const char* kLoadSave = "VisualScripts:LoadSave";

TEST_F(GraphTest, MissingFileIsAnEmptyGraphWithoutMessages)
{
    dir_.write("spaces/other/visual_scripts.xml", "<root><nodes>" + node("GameStart", 1) + "</nodes></root>");
    ScopedCapture capture;
    // The file name is the path followed directly by the file's name.
    const Graph graph = VisualScriptsRW::load("spaces/other");
    EXPECT_TRUE(graph.nodes.empty());
    EXPECT_TRUE(graph.variables.empty());
    EXPECT_TRUE(capture.records().empty());
    EXPECT_EQ(VisualScriptsRW::load("spaces/other/").nodes.size(), 1u);
}

TEST_F(GraphTest, VariablesLoadByTypeAndBadOnesAreSkipped)
{
    ScopedCapture capture;
    const Graph graph = load(
        "<variables>"
        "<speed>5<type>int</type></speed>"
        "<wrong>1<type>Int</type></wrong>"
        "<untyped>1</untyped>"
        "<flow>1<type>FlowType</type></flow>"
        "<speed>2.5<type>float</type></speed>"
        "<where>1 2 3<type>Vector3</type></where>"
        "<label>hello<type>string</type></label>"
        "</variables>"
        "<connections>" +
        connection(1, 0, 2, 0) + "</connections>");
    EXPECT_EQ(logged(capture, kLoadSave),
              (std::vector<std::string>{"type Int not found \n", "type  not found \n", "type 0 isn't supported\n",
                                        "variable with name speed alread exist\n"}));
    ASSERT_EQ(graph.variables.size(), 4u);
    EXPECT_EQ(graph.variables[0]->name, "speed");
    EXPECT_EQ(graph.variables[0]->value.getValueCopy<int32_t>(), 5);
    EXPECT_EQ(graph.variables[0]->initialValue.getValueCopy<int32_t>(), 5);
    EXPECT_EQ(graph.variables[1]->name, "flow");
    EXPECT_FALSE(graph.variables[1]->value.flowActive());
    EXPECT_EQ(graph.variables[2]->value.getValueCopy<Vector3>().z, 3.f);
    EXPECT_EQ(graph.variables[3]->value.getValueCopy<std::string>(), "hello");
    // Without "nodes" the connections are not read.
    EXPECT_TRUE(graph.nodes.empty());
}

TEST_F(GraphTest, BadNodeEntriesAreSkipped)
{
    ScopedCapture capture;
    const Graph graph = load(
        "<nodes>"
        "<DelayNode><other>1</other></DelayNode>" +
        node("DelayNode", -1) + "<DelayNode><id>x</id></DelayNode>" + node("Unknown", 4) +
        node("Getter", 6, "<parameters><Variable_name>missing</Variable_name></parameters>") + node("DelayNode", 7) +
        "</nodes>");
    EXPECT_EQ(logged(capture, kLoadSave),
              (std::vector<std::string>{
                  "id section not found in node DelayNode\n", "can't extract id value in node DelayNode\n",
                  "can't extract id value in node DelayNode\n", "node with name Unknown not registered\n",
                  "variable with name missing not found\n"}));
    for (const auto& record : capture.records()) {
        if (record.category == kLoadSave) {
            EXPECT_EQ(record.functionName, "vs::VisualScriptsRW::load");
            EXPECT_EQ(record.level, Logging::Level::Error);
        }
    }
    ASSERT_EQ(graph.nodes.size(), 2u);
    EXPECT_EQ(graph.nodes[0]->typeName(), "Getter");
    EXPECT_EQ(graph.nodes[1]->id, 7);
}

TEST_F(GraphTest, ParametersPresetsAndDynamicOutputs)
{
    const Graph graph = load(
        "<variables><count>3<type>int</type></count></variables><nodes>" +
        node("TriggerNode", 1, "<parameters><name>door</name></parameters>") +
        node("DelayNode", 2,
             "<inputSlots><a>1.5<name>delay</name></a><b>1<name>in</name></b><c>9<name>none</name></c>"
             "<d>7</d></inputSlots><outputSlots><dynamicSlotsCount>4</dynamicSlotsCount></outputSlots>") +
        node("RandomSwitch", 3, "<outputSlots><dynamicSlotsCount>2</dynamicSlotsCount></outputSlots>") +
        node("RandomSwitch", 4, "<outputSlots><dynamicSlotsCount>-3</dynamicSlotsCount></outputSlots>") +
        node("WeatherCheckNode", 5, "<outputSlots><namedDynamicSlots><rain/><fog/></namedDynamicSlots></outputSlots>") +
        node("Setter", 6, "<parameters><Variable_name>count</Variable_name></parameters>") + "</nodes>");
    ASSERT_EQ(graph.nodes.size(), 6u);
    ASSERT_TRUE(graph.eventNodes.contains("door"));
    EXPECT_EQ(graph.eventNodes.at("door"), graph.nodes[0].get());

    const BaseNode& delay = *graph.nodes[1];
    EXPECT_EQ(delay.inputs[1].value.getValueCopy<float>(), 1.5f);
    ASSERT_TRUE(delay.inputs[1].presetValue.has_value());
    EXPECT_FALSE(delay.inputs[0].presetValue.has_value()); // FLOW inputs take no preset
    EXPECT_EQ(delay.outputs.size(), 1u);                   // no dynamic outputs

    const auto names = [](const BaseNode& n) {
        std::vector<std::string> result;
        for (const Slot& slot : n.outputs) {
            result.push_back(slot.name);
        }
        return result;
    };
    EXPECT_EQ(names(*graph.nodes[2]), (std::vector<std::string>{"i0", "i1", "i2"}));
    EXPECT_EQ(names(*graph.nodes[3]), (std::vector<std::string>{"i0"}));
    EXPECT_EQ(names(*graph.nodes[4]), (std::vector<std::string>{"out", "rain", "fog"}));

    const BaseNode& setter = *graph.nodes[5];
    EXPECT_EQ(setter.name(), "count");
    ASSERT_EQ(setter.inputs.size(), 2u);
    EXPECT_EQ(setter.inputs[1].value.type(), INT);
    EXPECT_EQ(setter.outputs[1].value.type(), INT);
}

TEST_F(GraphTest, ConnectionsAreCheckedAndLinkedBothWays)
{
    ScopedCapture capture;
    const Graph graph =
        load("<nodes>" + node("GameStart", 1) + node("DelayNode", 3) + node("IntIncrement", 5) + node("PrintLog", 5) +
             "</nodes><connections>" + connection(9, 0, 3, 0) + connection(1, 0, 9, 0) + connection(3, 1, 5, 0) +
             connection(1, 0, 3, 2) + connection(1, 0, 3, 1) + connection(1, 0, 5, 0) + connection(1, 0, 3, 0) +
             "<c><outId>1</outId><outSlotIndex>0</outSlotIndex><inId>3</inId></c>" +
             "<c><outSlotIndex>0</outSlotIndex><inId>3</inId><inSlotIndex>0</inSlotIndex></c>" + "</connections>");
    EXPECT_EQ(
        logged(capture, kLoadSave),
        (std::vector<std::string>{
            "Node with outId 9 not found\n", "node with inId 9 not found\n",
            "node DelayNode with id 3 have less slots than index 1 connection",
            "node DelayNode with id 3 have less slots than index 2 connection", "wrong slot types (event/variable)\n",
            "can't extract inSlotIndex value in connection\n", "can't extract outId value in connection\n"}));
    const BaseNode& start = *graph.nodes[0];
    const BaseNode& delay = *graph.nodes[1];
    const BaseNode& firstFive = *graph.nodes[2];
    const BaseNode& secondFive = *graph.nodes[3];
    // The later node with id 5 takes the connection.
    EXPECT_TRUE(firstFive.inputs[0].links.empty());
    ASSERT_EQ(secondFive.inputs[0].links.size(), 1u);
    EXPECT_EQ(secondFive.inputs[0].links[0].node, &start);
    ASSERT_EQ(start.outputs[0].links.size(), 2u);
    EXPECT_EQ(start.outputs[0].links[0].node, &secondFive);
    EXPECT_EQ(start.outputs[0].links[1].node, &delay);
    EXPECT_EQ(start.outputs[0].links[1].slotIndex, 0u);
    EXPECT_EQ(delay.inputs[0].links[0].slotIndex, 0u);
}

TEST_F(GraphTest, IntOutputDoesNotFeedAFloatInput)
{
    ScopedCapture capture;
    const Graph graph = load("<nodes>" + node("IntIncrement", 1) + node("DelayNode", 2) + "</nodes><connections>" +
                             connection(1, 1, 2, 1) + "</connections>");
    EXPECT_EQ(logged(capture, kLoadSave), std::vector<std::string>{"wrong slot types (event/variable)\n"});
    EXPECT_TRUE(graph.nodes[1]->inputs[1].links.empty());
}

TEST_F(GraphTest, LaterEventNodeOfTheSameNameWins)
{
    const Graph graph = load("<nodes>" + node("TriggerNode", 1, "<parameters><name>a</name></parameters>") +
                             node("TriggerNode", 2, "<parameters><name>a</name></parameters>") + "</nodes>");
    EXPECT_EQ(graph.nodes.size(), 2u);
    EXPECT_EQ(graph.eventNodes.at("a")->id, 2);
}

} // namespace
} // namespace vs::testing
