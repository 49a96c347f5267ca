#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "cstdmf/tests/scoped_capture.h"
#include "visual_scripts_system/nodes/base_node.h"
#include "visual_scripts_system/nodes/nodes_registrator.h"

namespace vs {
namespace {

using Logging::testing::ScopedCapture;

class PlainNode : public BaseNode {
public:
    explicit PlainNode(DynamicSlotMode mode = NO_DYNAMIC_SLOTS) { dynamicSlotMode = mode; }
    std::string_view typeName() const override { return "PlainNode"; }
    bool work(float) override { return true; }
};

std::vector<std::string> outputNames(const BaseNode& node)
{
    std::vector<std::string> names;
    for (const Slot& slot : node.outputs) {
        names.push_back(slot.name);
    }
    return names;
}

TEST(BaseNode, FreshNodeDefaults)
{
    PlainNode node;
    EXPECT_EQ(node.id, -1);
    EXPECT_EQ(node.kind, BaseNode::ORDINARY);
    EXPECT_EQ(node.firstDynamicSlot, -1);
    EXPECT_TRUE(node.parameters().empty());
    EXPECT_TRUE(node.name().empty());
}

TEST(BaseNode, CountedDynamicOutputsContinueTheNumbering)
{
    PlainNode node(BaseNode::COUNTED);
    node.addOutputSlot("a", FLOW);
    node.addOutputSlot("b", INT);
    node.addDynamicOutputSlot(0, {});
    EXPECT_EQ(node.firstDynamicSlot, 2);
    EXPECT_EQ(node.outputs.size(), 2u);
    node.addDynamicOutputSlot(3, "ignored", 0);
    node.addDynamicOutputSlot(-4, {});
    EXPECT_EQ(outputNames(node), (std::vector<std::string>{"a", "b", "i2", "i3", "i4"}));
    EXPECT_EQ(node.outputs[4].value.type(), FLOW);
    // Past eight slots the list moves to the heap and keeps its content.
    node.addDynamicOutputSlot(6, {});
    EXPECT_EQ(node.outputs.size(), 11u);
    EXPECT_EQ(node.outputs[10].name, "i10");
    EXPECT_EQ(node.firstDynamicSlot, 2);
}

TEST(BaseNode, NamedDynamicOutputsInsertAtTheirIndex)
{
    PlainNode node(BaseNode::NAMED);
    node.addOutputSlot("out", FLOW);
    node.addDynamicOutputSlot(5, "rain", 1); // the count: appended
    node.addDynamicOutputSlot(1, "fog", 0);  // inserted first
    EXPECT_EQ(outputNames(node), (std::vector<std::string>{"fog", "out", "rain"}));
    EXPECT_EQ(node.firstDynamicSlot, 1);
    EXPECT_EQ(node.addOutputSlot("x", INT, 1), 3u); // the last index, not the inserted one
}

TEST(BaseNode, DynamicOutputsOnAPlainNodeAreRefused)
{
    PlainNode node;
    ScopedCapture capture;
    node.addDynamicOutputSlot(2, {});
    EXPECT_TRUE(node.outputs.empty());
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].text,
              "VisualScripts: trying to add dynamic slot to node (PlainNode) not marked as dynamic slots storer\n");
    EXPECT_EQ(capture.records()[0].category, "Other");
}

TEST(BaseNode, InputsReadTheFirstLinkOrTheirOwnValue)
{
    PlainNode source;
    source.addOutputSlot("int", INT);
    source.addOutputSlot("float", FLOAT);
    source.outputs[0].value.setValue(int32_t(7));
    source.outputs[1].value.setValue(2.5f);
    PlainNode other;
    other.addOutputSlot("float", FLOAT);
    other.outputs[0].value.setValue(9.f);

    PlainNode reader;
    reader.addInputSlot("own", FLOAT);
    reader.addInputSlot("linked", FLOAT);
    reader.addInputSlot("mismatch", FLOAT);
    reader.inputs[0].value.setValue(1.5f);
    reader.inputs[1].addLink({&source, 1});
    reader.inputs[1].addLink({&other, 0});
    reader.inputs[2].addLink({&source, 0});

    ScopedCapture capture;
    EXPECT_EQ(reader.inputValue<float>(0), 1.5f);
    EXPECT_EQ(reader.inputValue<float>(1), 2.5f);
    EXPECT_EQ(reader.inputValue<float>(2), 0.f); // an INT source reads as the default
    EXPECT_EQ(reader.inputValue<std::string>(0), "");
    EXPECT_TRUE(capture.records().empty());
}

TEST(BaseNode, EventAndVariableNodeNames)
{
    class Event : public BaseEventNode {
    public:
        std::string_view typeName() const override { return "Event"; }
        bool work(float) override { return true; }
    } event;
    EXPECT_EQ(event.kind, BaseNode::EVENT);
    EXPECT_EQ(event.name(), "");
    ASSERT_EQ(event.parameters().size(), 1u);
    EXPECT_EQ(event.parameters()[0].name, "name");
    event.parameters()[0].value.setValue(std::string("door"));
    EXPECT_EQ(event.name(), "door");

    BaseVariableNode variableNode;
    EXPECT_EQ(variableNode.kind, BaseNode::VARIABLE);
    EXPECT_EQ(variableNode.typeName(), "<error>");
    variableNode.parameters()[0].value.setValue(std::string("fromFile"));
    EXPECT_EQ(variableNode.name(), "fromFile");
    GraphVariable variable{"speed", Variable(INT), Variable(INT)};
    variableNode.setVariable(variable);
    EXPECT_EQ(variableNode.name(), "speed");
    EXPECT_EQ(variableNode.parameters()[0].value.getValueCopy<std::string>(), "speed");
}

TEST(NodesRegistrator, CreatesIndependentNodesAndLaterRegistrationsWin)
{
    EXPECT_EQ(NodesRegistrator::create("NoSuchNodeType"), nullptr);

    NodesRegistrator::registerType<PlainNode>(categories::flow, "RegistryTestNode", BaseNode::COUNTED);
    auto first = NodesRegistrator::create("RegistryTestNode");
    auto second = NodesRegistrator::create("RegistryTestNode");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->dynamicSlotMode, BaseNode::COUNTED);
    EXPECT_EQ(NodesRegistrator::categoryOf("RegistryTestNode"), &categories::flow);

    NodesRegistrator::registerType<PlainNode>(categories::python, "RegistryTestNode", BaseNode::NAMED);
    EXPECT_EQ(NodesRegistrator::create("RegistryTestNode")->dynamicSlotMode, BaseNode::NAMED);
    EXPECT_EQ(NodesRegistrator::categoryOf("RegistryTestNode"), &categories::python);
}

// Scripts may register node types while a space loads its graph on the
// loading thread.
TEST(NodesRegistrator, RegistrationsWhileAnotherThreadCreates)
{
    NodesRegistrator::registerType<PlainNode>(categories::flow, "Concurrent0", BaseNode::COUNTED);
    std::atomic<bool> done{false};
    std::thread loader([&done] {
        int created = 0;
        while (!done.load() || created < 100) {
            created += NodesRegistrator::create("Concurrent0") != nullptr;
            NodesRegistrator::create("Concurrent7");
        }
        EXPECT_GT(created, 0);
    });
    for (int i = 0; i < 2000; ++i) {
        NodesRegistrator::registerType<PlainNode>(categories::flow, "Concurrent" + std::to_string(i % 10),
                                                  BaseNode::NAMED);
    }
    done.store(true);
    loader.join();
    EXPECT_EQ(NodesRegistrator::create("Concurrent7")->dynamicSlotMode, BaseNode::NAMED);
}

} // namespace
} // namespace vs
