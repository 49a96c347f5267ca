#include <gtest/gtest.h>

#include <Python.h>

#include "cstdmf/tests/scoped_capture.h"
#include "pyscript/tests/script_harness.h"
#include "visual_scripts_system/nodes/builtin_nodes.h"
#include "visual_scripts_system/nodes/custom_nodes/python_node.h"
#include "visual_scripts_system/nodes/custom_nodes/visual_scripts_module.h"
#include "visual_scripts_system/nodes/nodes_registrator.h"
#include "visual_scripts_system/space_scripts.h"
#include "visual_scripts_system/system.h"
#include "visual_scripts_system/variable/variable_script.h"

namespace vs {
namespace {

using Logging::testing::ScopedCapture;
using ScriptHarness::eval;
using ScriptHarness::run;

std::vector<std::string> logged(ScopedCapture& capture, const std::string& category)
{
    std::vector<std::string> texts;
    for (const auto& record : capture.records()) {
        if (record.category == category) {
            texts.push_back(record.text);
        }
    }
    return texts;
}

// Evaluates an expression into a new reference.
ScriptObject value(const std::string& expression)
{
    PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
    return ScriptObject::steal(PyRun_String(expression.c_str(), Py_eval_input, globals, globals));
}

TEST(VisualScriptsModule, DataTypeConstants)
{
    ASSERT_EQ(run("import VisualScripts"), "");
    EXPECT_EQ(eval("VisualScripts.DataType.VECTOR3 == 5"), "True");
    EXPECT_EQ(eval("(VisualScripts.DataType.FLOW, VisualScripts.DataType.STRING, VisualScripts.DataType.COUNT)"),
              "(0, 4, 6)");
    EXPECT_EQ(eval("VisualScripts.DataType.__name__"), "'DataType'");
}

TEST(VariableFromScript, ConvertsByTheDeclaredType)
{
    struct Case {
        DataType type;
        const char* expression;
        bool accepted;
    };
    const Case cases[] = {
        {BOOL, "'TRUE'", true},
        {BOOL, "'yes'", false},
        {BOOL, "2", true},
        {BOOL, "None", false},
        {FLOW, "True", true},
        {FLOW, "'false'", true},
        {INT, "7", true},
        {INT, "'7'", false},
        {FLOAT, "1", true},
        {FLOAT, "'x'", false},
        {STRING, "u'\\xe9'", true},
        {STRING, "5", false},
        {VECTOR3, "(1.0, 2.0, 3.0)", true},
        {VECTOR3, "(1.0, 2.0)", false},
    };
    for (const Case& c : cases) {
        Variable variable(c.type);
        const Variant before = variable.value();
        ScopedCapture capture;
        EXPECT_EQ(python::getFromScriptObject(variable, value(c.expression).get()), c.accepted) << c.expression;
        EXPECT_FALSE(PyErr_Occurred()) << c.expression;
        if (!c.accepted) {
            EXPECT_EQ(variable.value(), before) << c.expression;
            EXPECT_FALSE(capture.records().empty()) << c.expression << ": the error is printed";
        }
    }
    Variable flag(BOOL);
    python::getFromScriptObject(flag, value("'TRUE'").get());
    EXPECT_TRUE(flag.getValueCopy<bool>());
    Variable text(STRING);
    python::getFromScriptObject(text, value("u'\\xe9'").get());
    EXPECT_EQ(text.getValueCopy<std::string>(), "\xC3\xA9");
}

TEST(VisualScriptsModule, RegisterNodesReadsOwnSlotLists)
{
    ASSERT_EQ(run("import VisualScripts\n"
                  "DT = VisualScripts.DataType\n"
                  "class Base:\n"
                  "    INPUT_SLOTS = [('in', DT.FLOW)]\n"
                  "class Derived(Base):\n"
                  "    OUTPUT_SLOTS = [('out', DT.FLOW), ('n', DT.INT)]\n"
                  "class C:\n"
                  "    INPUT_SLOTS = [('a', 6), ('b', DT.INT), ('c', 42), ('d', DT.STRING), (3, DT.INT),\n"
                  "                   ('e', 'x'), 'f']\n"
                  "class Twice:\n"
                  "    INPUT_SLOTS = [('first', DT.INT)]\n"
                  "First = Twice\n"
                  "class Twice:\n"
                  "    INPUT_SLOTS = [('second', DT.FLOAT)]\n"),
              "");
    ScopedCapture capture;
    ASSERT_EQ(run("VisualScripts.registerNodes([Derived, 5, C, First, Twice])"), "");
    EXPECT_EQ(logged(capture, "VisualScriptsPython"),
              (std::vector<std::string>{
                  "Can't extract class object at item 1\n", "Datatype of input slot0 is out of range in class C\n",
                  "Datatype of input slot2 is out of range in class C\n", "Can't read name of input slot4 in class C\n",
                  "Can't read Datatype of input slot5 in class C\n", "Can't read name of input slot6 in class C\n"}));
    const auto derived = NodesRegistrator::create("Derived");
    ASSERT_NE(derived, nullptr);
    EXPECT_TRUE(derived->inputs.empty());
    ASSERT_EQ(derived->outputs.size(), 2u);
    EXPECT_EQ(derived->outputs[1].value.type(), INT);
    EXPECT_EQ(derived->typeName(), "Derived");
    EXPECT_EQ(NodesRegistrator::categoryOf("Derived"), &categories::python);

    const auto c = NodesRegistrator::create("C");
    ASSERT_EQ(c->inputs.size(), 2u);
    EXPECT_EQ(c->inputs[0].name, "b");
    EXPECT_EQ(c->inputs[1].name, "d");

    const auto twice = NodesRegistrator::create("Twice");
    ASSERT_EQ(twice->inputs.size(), 1u);
    EXPECT_EQ(twice->inputs[0].name, "second");

    EXPECT_EQ(run("VisualScripts.registerNodes(5)"),
              "TypeError: () argument 1 must be set to a ScriptSequence object. Got int type instead.");
    EXPECT_EQ(run("VisualScripts.registerNodes()"),
              "TypeError: registerNodes() expects 1 argument of type ScriptSequence");
}

class PythonNodeTest : public ::testing::Test {
protected:
    std::unique_ptr<BaseNode> make(const std::string& classBody)
    {
        EXPECT_EQ(run("import VisualScripts\n"
                      "DT = VisualScripts.DataType\n"
                      "calls = []\n"
                      "class N:\n" +
                      classBody + "VisualScripts.registerNodes([N])\n"),
                  "");
        return NodesRegistrator::create("N");
    }
};

TEST_F(PythonNodeTest, WorkResultsDriveTheNode)
{
    const auto node = make(
        "    INPUT_SLOTS = [('in', DT.FLOW), ('n', DT.INT)]\n"
        "    OUTPUT_SLOTS = [('out', DT.FLOW), ('v', DT.INT)]\n"
        "    def work(self, dt, inputs):\n"
        "        calls.append((round(dt, 3), inputs))\n"
        "        return results.pop(0)\n"
        "    def reset(self):\n"
        "        calls.append('reset')\n");
    ASSERT_NE(node, nullptr);
    // Inputs are the slots' own values, not the linked outputs.
    IntIncrement source;
    source.outputs[1].value.setValue(int32_t(99));
    node->inputs[1].addLink({&source, 1});
    node->inputs[1].value.setValue(int32_t(5));
    node->inputs[0].value.setValue(FlowType{true});

    ASSERT_EQ(run("results = [None, (False, [True, 3]), (1, []), ('x', []), (True, [True, 1, 2]), 7]"), "");
    EXPECT_TRUE(node->work(0.25f));
    EXPECT_EQ(eval("calls[0]"), "(0.25, [True, 5])");
    EXPECT_FALSE(node->outputs[0].value.flowActive());

    EXPECT_FALSE(node->work(0.f));
    EXPECT_TRUE(node->outputs[0].value.flowActive());
    EXPECT_EQ(node->outputs[1].value.getValueCopy<int32_t>(), 3);

    EXPECT_TRUE(node->work(0.f));
    {
        ScopedCapture capture;
        EXPECT_TRUE(node->work(0.f)); // not a bool: printed, finished
        EXPECT_FALSE(capture.records().empty());
    }
    {
        ScopedCapture capture;
        EXPECT_TRUE(node->work(0.f));
        EXPECT_EQ(logged(capture, "VisualScripts:PythonNode"),
                  std::vector<std::string>{"can't convert python var to vs::Variable at index 2 in node N\n"});
    }
    {
        ScopedCapture capture;
        EXPECT_TRUE(node->work(0.f)); // not a pair: printed, finished
        EXPECT_FALSE(capture.records().empty());
        EXPECT_FALSE(PyErr_Occurred());
    }
    node->reset();
    EXPECT_EQ(eval("calls[-1]"), "'reset'");
}

TEST_F(PythonNodeTest, AClassThatCannotBeBuiltIsReportedOnce)
{
    const auto node = make(
        "    OUTPUT_SLOTS = [('out', DT.FLOW)]\n"
        "    def __init__(self):\n"
        "        raise RuntimeError('no')\n");
    ScopedCapture capture;
    EXPECT_TRUE(node->work(0.f));
    node->reset();
    EXPECT_TRUE(node->work(0.f));
    EXPECT_EQ(logged(capture, "VisualScripts:PythonNode"),
              std::vector<std::string>{"Can't create visual script Python node of type N\n"});
    EXPECT_FALSE(node->outputs[0].value.flowActive());
}

TEST_F(PythonNodeTest, ScriptClassesAreReleasedAtScriptShutdown)
{
    const auto node = make("    OUTPUT_SLOTS = [('out', DT.FLOW)]\n");
    ASSERT_EQ(run("import sys"), "");
    const int held = std::stoi(eval("sys.getrefcount(N)"));
    python::releaseScriptClasses();
    EXPECT_LT(std::stoi(eval("sys.getrefcount(N)")), held);
    ScopedCapture capture;
    EXPECT_TRUE(node->work(0.f));
    EXPECT_EQ(logged(capture, "VisualScripts:PythonNode"),
              std::vector<std::string>{"Can't create visual script Python node of type N\n"});
}

// A camera space whose visual scripts hold one trigger node named "door".
class InvokeTest : public ::testing::Test, public SpaceScripts {
protected:
    void SetUp() override
    {
        Graph graph;
        auto node = std::make_unique<TriggerNode>();
        node->parameters()[0].value.setValue(std::string("door"));
        graph.eventNodes["door"] = node.get();
        graph.nodes.push_back(std::move(node));
        system_.setGraph(std::move(graph));
        setSpaceScripts(this);
        ASSERT_EQ(run("import VisualScripts"), "");
    }
    void TearDown() override { setSpaceScripts(nullptr); }
    System* cameraSpaceScripts() override { return &system_; }

    const BaseNode& door() const { return *system_.graph().nodes[0]; }

    System system_;
};

TEST_F(InvokeTest, ValuesAreWrittenAndTheEventQueued)
{
    ScopedCapture capture;
    ASSERT_EQ(run("VisualScripts.invoke('door', [('origin', (1.0, 2.0, 3.0)), ('activated', True)])"), "");
    EXPECT_EQ(system_.queuedCount(), 1u);
    EXPECT_TRUE(door().outputs[0].value.flowActive());
    EXPECT_EQ(door().outputs[2].value.getValueCopy<Vector3>().y, 2.f);
    ASSERT_EQ(run("VisualScripts.invoke('door', [])"), "");
    EXPECT_EQ(system_.queuedCount(), 2u);
    ASSERT_EQ(run("VisualScripts.invoke('window', [('activated', True)])"), "");
    EXPECT_EQ(system_.queuedCount(), 2u);
    EXPECT_TRUE(capture.records().empty());
}

TEST_F(InvokeTest, AMissingSlotKeepsTheEventFromRunning)
{
    ScopedCapture capture;
    ASSERT_EQ(run("VisualScripts.invoke('door', [('nothing', 1), ('deactivated', True)])"), "");
    EXPECT_EQ(logged(capture, "VisualScriptsPython"),
              std::vector<std::string>{"Slot with name nothing not found in node door\n"});
    EXPECT_TRUE(door().outputs[1].value.flowActive());
    EXPECT_EQ(system_.queuedCount(), 0u);
}

TEST_F(InvokeTest, AnUnconvertibleValueIsLoggedAndTheEventStillQueued)
{
    ScopedCapture capture;
    ASSERT_EQ(run("VisualScripts.invoke('door', [('origin', 'far')])"), "");
    EXPECT_EQ(logged(capture, "VisualScriptsPython"),
              std::vector<std::string>{"can't convert python var to vs::Variable at index 0 in node TriggerNode\n"});
    EXPECT_EQ(system_.queuedCount(), 1u);
}

TEST_F(InvokeTest, MalformedItemsQueueNothing)
{
    for (const char* call :
         {"VisualScripts.invoke('door', [('activated',)])", "VisualScripts.invoke('door', ['activated'])",
          "VisualScripts.invoke('door', [(1, True)])"}) {
        ScopedCapture capture;
        ASSERT_EQ(run(call), "") << call;
        EXPECT_FALSE(capture.records().empty()) << call;
        EXPECT_EQ(system_.queuedCount(), 0u) << call;
    }
    ScopedCapture capture;
    ASSERT_EQ(run("VisualScripts.invoke('', [])"), "");
    EXPECT_EQ(logged(capture, "VisualScriptsPython"), std::vector<std::string>{"can't extract event name\n"});
    EXPECT_EQ(run("VisualScripts.invoke('door', ())"),
              "TypeError: () argument 2 must be set to a ScriptList object. Got tuple type instead.");
    EXPECT_EQ(run("VisualScripts.invoke(3, [])"), "TypeError: () argument 1 must be set to a string.");
    EXPECT_EQ(run("VisualScripts.invoke('door')"),
              "TypeError: invoke() expects 2 arguments of types OV::string, ScriptList");
}

} // namespace
} // namespace vs
