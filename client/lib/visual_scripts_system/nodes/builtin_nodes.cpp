#include "visual_scripts_system/nodes/builtin_nodes.h"

#include <mutex>
#include <random>

#include <fmt/format.h>

#include "cstdmf/log.h"
#include "cstdmf/path_utils.h"
#include "cstdmf/thread_random.h"
#include "resmgr/ov_resource.h"
#include "visual_scripts_system/nodes/node_services.h"
#include "visual_scripts_system/nodes/nodes_registrator.h"

namespace vs {

namespace {

// The path id of an effect name, registered in the prototype database's path
// registry when it is new.
std::optional<uint64_t> effectPathId(std::string_view name)
{
    OVResource* resource = OVResource::instance();
    if (resource == nullptr) {
        return std::nullopt;
    }
    std::lock_guard lock(resource->pathsLock);
    return resource->prototypeDatabase.pathsStorage().addPath(OVUtil::normalisePath(name));
}

} // namespace

GameStart::GameStart()
{
    addOutputSlot("out", FLOW);
}

bool GameStart::work(float)
{
    fire(0);
    return true;
}

TriggerNode::TriggerNode()
{
    addOutputSlot("activated", FLOW);
    addOutputSlot("deactivated", FLOW);
    addOutputSlot("origin", VECTOR3);
}

DelayNode::DelayNode()
{
    addInputSlot("in", FLOW);
    addInputSlot("delay", FLOAT);
    addOutputSlot("out", FLOW);
}

bool DelayNode::work(float dt)
{
    elapsed_ += dt;
    const float delay = inputValue<float>(1);
    // A NaN delay fires at once as well.
    if (!(delay > elapsed_)) {
        fire(0);
        elapsed_ = 0.f;
        return true;
    }
    return false;
}

IfCondition::IfCondition()
{
    addInputSlot("in", FLOW);
    addInputSlot("Condition", BOOL);
    addOutputSlot("True", FLOW);
    addOutputSlot("False", FLOW);
}

bool IfCondition::work(float)
{
    fire(inputValue<bool>(1) ? 0 : 1);
    return true;
}

RandomSwitch::RandomSwitch()
{
    addInputSlot("in", FLOW);
    dynamicSlotMode = COUNTED;
    addDynamicOutputSlot(1, {});
}

bool RandomSwitch::work(float)
{
    if (outputs.empty()) {
        return true;
    }
    std::uniform_int_distribution<size_t> pick(0, outputs.size() - 1);
    fire(pick(threadRandomEngine()));
    return true;
}

PrintLog::PrintLog()
{
    addInputSlot("in", FLOW);
    addInputSlot("str", STRING);
    addOutputSlot("out", FLOW);
}

bool PrintLog::work(float)
{
    OV_LOG(Logging::Level::Notice, "Other", "VisualScripts::PrintLog: {}\n", inputValue<std::string>(1));
    fire(0);
    return true;
}

FxSpawner::FxSpawner()
{
    addInputSlot("in", FLOW);
    addInputSlot("name", STRING);
    addInputSlot("pos", VECTOR3);
    addOutputSlot("out", FLOW);
}

bool FxSpawner::work(float)
{
    const Vector3 position = inputValue<Vector3>(2);
    if (EffectService* effects = effectService()) {
        if (const std::optional<uint64_t> pathId = effectPathId(inputValue<std::string>(1))) {
            effects->createEffect(*pathId, position, 1);
        }
    }
    fire(0);
    return true;
}

CompareStrings::CompareStrings()
{
    addInputSlot("in", FLOW);
    addInputSlot("val1", STRING);
    addInputSlot("val2", STRING);
    addOutputSlot("equal", FLOW);
    addOutputSlot("not equal", FLOW);
}

bool CompareStrings::work(float)
{
    fire(inputValue<std::string>(1) == inputValue<std::string>(2) ? 0 : 1);
    return true;
}

IntToString::IntToString()
{
    addInputSlot("in", FLOW);
    addInputSlot("val", INT);
    addOutputSlot("out", FLOW);
    addOutputSlot("str", STRING);
}

bool IntToString::work(float)
{
    fire(0);
    outputs[1].value.setValue(fmt::format("{}", inputValue<int32_t>(1)));
    return true;
}

IntIncrement::IntIncrement()
{
    addInputSlot("in", FLOW);
    addInputSlot("val", INT);
    addOutputSlot("out", FLOW);
    addOutputSlot("val", INT);
}

bool IntIncrement::work(float)
{
    // Two's-complement wrap-around, computed without signed overflow.
    const int32_t value = inputValue<int32_t>(1);
    fire(0);
    outputs[1].value.setValue(int32_t(uint32_t(value) + 1u));
    return true;
}

WeatherCheckNode::WeatherCheckNode()
{
    addInputSlot("in", FLOW);
    addOutputSlot("out", FLOW);
    dynamicSlotMode = NAMED;
}

bool WeatherCheckNode::work(float)
{
    const WeatherService* weather = weatherService();
    const std::string current = weather != nullptr ? weather->currentWeather() : std::string();
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].name == current) {
            fire(i);
            break;
        }
    }
    return true;
}

Setter::Setter()
{
    addInputSlot("in", FLOW);
    addOutputSlot("out", FLOW);
}

bool Setter::work(float)
{
    GraphVariable* bound = variable();
    if (bound == nullptr) {
        // Unbound: the graph file named no existing variable, so there is no
        // value slot to read.
        fire(0);
        return true;
    }
    const Variable value = *inputSource(1);
    bound->value = value;
    fire(0);
    outputs[1].value = value;
    return true;
}

void Setter::setVariable(GraphVariable& variable)
{
    BaseVariableNode::setVariable(variable);
    addInputSlot("value", variable.value.type());
    addOutputSlot("value", variable.value.type());
}

void Getter::setVariable(GraphVariable& variable)
{
    BaseVariableNode::setVariable(variable);
    addOutputSlot("value", variable.value.type());
}

const Variable* Getter::outputValue(size_t i) const
{
    if (i == 0 && variable() != nullptr) {
        return &variable()->value;
    }
    return BaseVariableNode::outputValue(i);
}

void init()
{
    using R = NodesRegistrator;
    R::registerType<TriggerNode>(categories::event, "TriggerNode");
    R::registerType<GameStart>(categories::event, "GameStart");
    R::registerType<DelayNode>(categories::flow, "DelayNode");
    R::registerType<IfCondition>(categories::flow, "IfCondition");
    R::registerType<RandomSwitch>(categories::flow, "RandomSwitch");
    R::registerType<PrintLog>(categories::logPrint, "PrintLog");
    R::registerType<FxSpawner>(categories::fx, "FxSpawner");
    R::registerType<CompareStrings>(categories::strings, "CompareStrings");
    R::registerType<IntToString>(categories::strings, "IntToString");
    R::registerType<IntIncrement>(categories::integers, "IntIncrement");
    R::registerType<WeatherCheckNode>(categories::weather, "WeatherCheckNode");
    R::registerType<Setter>(categories::variable, "Setter");
    R::registerType<Getter>(categories::variable, "Getter");
}

} // namespace vs
