#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graph_fixture.h"
#include "visual_scripts_system/nodes/builtin_nodes.h"
#include "visual_scripts_system/nodes/node_services.h"
#include "visual_scripts_system/system.h"

namespace vs::testing {
namespace {

using Logging::testing::ScopedCapture;

// Which outputs a node fired (and clears them).
std::vector<std::string> fired(BaseNode& node)
{
    std::vector<std::string> names;
    for (Slot& slot : node.outputs) {
        if (slot.value.flowActive()) {
            names.push_back(slot.name);
            slot.value.setValue(FlowType{});
        }
    }
    return names;
}

using Fired = std::vector<std::string>;

TEST(BuiltinNodes, DelayFiresOnceTheFrameTimesReachTheDelay)
{
    for (const float delay : {0.f, -1.f, std::numeric_limits<float>::quiet_NaN()}) {
        DelayNode node;
        node.inputs[1].value.setValue(delay);
        EXPECT_TRUE(node.work(0.01f)) << delay;
        EXPECT_EQ(fired(node), Fired{"out"}) << delay;
    }
    DelayNode node;
    node.inputs[1].value.setValue(1.f);
    EXPECT_FALSE(node.work(0.4f));
    node.reset(); // an abort keeps the elapsed time
    EXPECT_FALSE(node.work(0.4f));
    EXPECT_TRUE(fired(node).empty());
    EXPECT_TRUE(node.work(0.2f));
    EXPECT_EQ(fired(node), Fired{"out"});
    EXPECT_EQ(node.elapsed(), 0.f);
}

TEST(BuiltinNodes, IntegerAndStringNodes)
{
    IntToString toString;
    for (const auto& [value, text] :
         {std::pair{std::numeric_limits<int32_t>::min(), "-2147483648"}, std::pair{0, "0"}, std::pair{1234, "1234"}}) {
        toString.inputs[1].value.setValue(int32_t(value));
        EXPECT_TRUE(toString.work(0.f));
        EXPECT_EQ(fired(toString), Fired{"out"});
        EXPECT_EQ(toString.outputs[1].value.getValueCopy<std::string>(), text);
    }

    IntIncrement increment;
    increment.inputs[1].value.setValue(std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(increment.work(0.f));
    EXPECT_EQ(increment.outputs[1].value.getValueCopy<int32_t>(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(fired(increment), Fired{"out"});

    CompareStrings compare;
    for (const auto& [a, b, result] : {std::tuple{"A", "a", "not equal"}, std::tuple{"", "", "equal"},
                                       std::tuple{"ab", "ab", "equal"}, std::tuple{"ab", "abc", "not equal"}}) {
        compare.inputs[1].value.setValue(std::string(a));
        compare.inputs[2].value.setValue(std::string(b));
        compare.work(0.f);
        EXPECT_EQ(fired(compare), Fired{result}) << a << "/" << b;
    }

    IfCondition condition;
    condition.work(0.f);
    EXPECT_EQ(fired(condition), Fired{"False"});
    condition.inputs[1].value.setValue(true);
    condition.work(0.f);
    EXPECT_EQ(fired(condition), Fired{"True"});
}

TEST(BuiltinNodes, WeatherCheckFiresTheOutputNamedLikeTheWeather)
{
    struct Weather : WeatherService {
        std::string name;
        std::string currentWeather() const override { return name; }
    } weather;
    WeatherCheckNode node;
    node.addDynamicOutputSlot(1, "rain");
    node.addDynamicOutputSlot(1, "fog");
    node.work(0.f);
    EXPECT_TRUE(fired(node).empty()); // no weather service: no name
    setWeatherService(&weather);
    for (const auto& [name, result] :
         {std::pair{"out", Fired{"out"}}, std::pair{"fog", Fired{"fog"}}, std::pair{"Fog", Fired{}}}) {
        weather.name = name;
        EXPECT_TRUE(node.work(0.f));
        EXPECT_EQ(fired(node), result) << name;
    }
    setWeatherService(nullptr);
}

TEST(BuiltinNodes, RandomSwitchPicksEveryOutputAlike)
{
    RandomSwitch single;
    for (int i = 0; i < 20; ++i) {
        single.work(0.f);
        EXPECT_EQ(fired(single), Fired{"i0"});
    }
    RandomSwitch node;
    node.addDynamicOutputSlot(3, {});
    std::map<std::string, int> counts;
    constexpr int kRuns = 8000;
    for (int i = 0; i < kRuns; ++i) {
        node.work(0.f);
        for (const std::string& name : fired(node)) {
            ++counts[name];
        }
    }
    ASSERT_EQ(counts.size(), 4u);
    for (const auto& [name, count] : counts) {
        // A quarter each; five standard deviations either way.
        EXPECT_NEAR(count, kRuns / 4, 200) << name;
    }
}

TEST(BuiltinNodes, SetterTakesTheSourceTypeAndValue)
{
    class FloatSource : public BaseNode {
    public:
        FloatSource() { addOutputSlot("f", FLOAT); }
        std::string_view typeName() const override { return "FloatSource"; }
        bool work(float) override { return true; }
    } source;
    source.outputs[0].value.setValue(2.5f);

    GraphVariable variable{"count", Variable(INT), Variable(INT)};
    Setter setter;
    setter.setVariable(variable);
    setter.inputs[1].addLink({&source, 0});
    EXPECT_TRUE(setter.work(0.f));
    EXPECT_EQ(fired(setter), Fired{"out"});
    EXPECT_EQ(variable.value.type(), FLOAT);
    EXPECT_EQ(variable.value.getValueCopy<float>(), 2.5f);
    EXPECT_EQ(setter.outputs[1].value.getValueCopy<float>(), 2.5f);

    Setter unbound;
    EXPECT_TRUE(unbound.work(0.f));
    EXPECT_EQ(fired(unbound), Fired{"out"});
}

TEST(BuiltinNodes, GameStartIsAlwaysNamedGameStart)
{
    GameStart node;
    EXPECT_EQ(node.name(), "GameStart");
    EXPECT_TRUE(node.parameters().empty());
    EXPECT_EQ(node.kind, BaseNode::EVENT);
}

class BuiltinGraphTest : public GraphTest {
protected:
    System system_;
};

TEST_F(BuiltinGraphTest, GetterReadsWhatASetterWroteInTheSameTick)
{
    // Presets of a Setter's value do not apply (its value slot comes with the
    // variable, after the presets), so the value comes from an increment.
    Graph graph = load("<variables><count>1<type>int</type></count></variables><nodes>" + node("GameStart", 1) +
                       node("IntIncrement", 6, "<inputSlots><s>6<name>val</name></s></inputSlots>") +
                       node("Setter", 2, "<parameters><Variable_name>count</Variable_name></parameters>") +
                       node("Getter", 3, "<parameters><Variable_name>count</Variable_name></parameters>") +
                       node("IntToString", 4) + node("PrintLog", 5) + "</nodes><connections>" + connection(1, 0, 6, 0) +
                       connection(6, 0, 2, 0) + connection(6, 1, 2, 1) + connection(2, 0, 4, 0) +
                       connection(3, 0, 4, 1) + connection(4, 0, 5, 0) + connection(4, 1, 5, 1) + "</connections>");
    system_.setGraph(std::move(graph));
    system_.invoke("GameStart", {{"out", Variant(FlowType{})}});
    ScopedCapture capture;
    system_.tick(0.1f);
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].text, "VisualScripts::PrintLog: 7\n");
    EXPECT_EQ(capture.records()[0].level, Logging::Level::Notice);
    EXPECT_EQ(capture.records()[0].category, "Other");
    EXPECT_EQ(system_.graph().variables[0]->value.getValueCopy<int32_t>(), 7);
    EXPECT_EQ(system_.graph().variables[0]->initialValue.getValueCopy<int32_t>(), 1);
}

TEST_F(BuiltinGraphTest, EffectSpawnerHandsThePathIdToTheEffectService)
{
    struct Effects : EffectService {
        std::vector<std::tuple<uint64_t, Vector3, uint32_t>> calls;
        void createEffect(uint64_t pathId, const Vector3& position, uint32_t value) override
        {
            calls.emplace_back(pathId, position, value);
        }
    } effects;

    FxSpawner spawner;
    spawner.inputs[1].value.setValue(std::string("particles\\smoke/../boom.xml"));
    spawner.inputs[2].value.setValue(Vector3{1.f, 2.f, 3.f});
    EXPECT_TRUE(spawner.work(0.f)); // no service: no effect, "out" all the same
    EXPECT_EQ(fired(spawner), Fired{"out"});

    setEffectService(&effects);
    EXPECT_TRUE(spawner.work(0.f));
    setEffectService(nullptr);
    EXPECT_EQ(fired(spawner), Fired{"out"});
    ASSERT_EQ(effects.calls.size(), 1u);
    const uint64_t expectedId = OVResource::instance()->prototypeDatabase.pathsStorage().addPath("particles/boom.xml");
    EXPECT_EQ(std::get<0>(effects.calls[0]), expectedId);
    EXPECT_EQ(std::get<1>(effects.calls[0]).y, 2.f);
    EXPECT_EQ(std::get<2>(effects.calls[0]), 1u);
}

} // namespace
} // namespace vs::testing
