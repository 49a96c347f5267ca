#include "visual_scripts_system/system.h"

#include "cstdmf/log.h"

namespace vs {

namespace {
constexpr const char* kCategory = "VisualScripts:System";
} // namespace

std::optional<Variant> InvokeParams::extract(std::string_view name)
{
    for (Param& param : params_) {
        if (param.name != name) {
            continue;
        }
        if (!param.value) {
            OV_LOG(Logging::Level::Error, kCategory, "re-reading parameter with name {}\n", name);
            return std::nullopt;
        }
        std::optional<Variant> value = std::move(param.value);
        param.value.reset();
        return value;
    }
    return std::nullopt;
}

void System::invoke(std::string_view eventName, InvokeParams params)
{
    if (eventName.empty()) {
        OV_LOG(Logging::Level::Error, kCategory, "Trying to call event with empty name\n");
        return;
    }
    const auto found = graph_.eventNodes.find(eventName);
    if (found == graph_.eventNodes.end()) {
        OV_LOG(Logging::Level::Error, kCategory, "event node with name {} not found\n", eventName);
        return;
    }
    BaseNode& node = *found->second;
    for (Slot& slot : node.outputs) {
        std::optional<Variant> value = params.extract(slot.name);
        if (!value) {
            if (!slot.links.empty()) {
                OV_LOG(Logging::Level::Error, kCategory, "value for slot {} not setted in node {} \n", slot.name,
                       node.name());
                return;
            }
            continue;
        }
        if (!slot.value.setVariant(std::move(*value))) {
            OV_LOG(Logging::Level::Error, kCategory, "parameter {} have different type with slot type\n", slot.name);
            return;
        }
    }
    workStack_.push_back(&node);
}

void System::pushEventNodeToWork(BaseNode& node)
{
    if (node.kind != BaseNode::EVENT) {
        OV_LOG(Logging::Level::Error, kCategory, "node with class {} not event\n", node.typeName());
        return;
    }
    workStack_.push_back(&node);
}

void System::tick(float dt)
{
    // The node that began waiting first ends on top.
    while (!waitingList_.empty()) {
        workStack_.push_back(waitingList_.back());
        waitingList_.pop_back();
    }
    int executions = 0;
    while (!workStack_.empty()) {
        if (executions >= kExecutionLimit) {
            OV_LOG(Logging::Level::Error, kCategory, "Infinite recursion detected. current calls count {}\n",
                   executions);
            abortAll();
            return;
        }
        BaseNode* node = workStack_.back();
        workStack_.pop_back();
        const bool finished = node->work(dt);
        if (!finished) {
            waitingList_.push_back(node);
        }
        propagate(*node);
        if (finished) {
            finish(*node);
        }
        ++executions;
    }
}

void System::propagate(BaseNode& node)
{
    for (Slot& output : node.outputs) {
        if (!output.value.flowActive()) {
            continue;
        }
        for (const SlotLink& link : output.links) {
            if (link.node == nullptr) {
                continue;
            }
            link.node->inputs[link.slotIndex].value.setValue(FlowType{true});
            workStack_.push_back(link.node);
        }
        output.value.setValue(FlowType{false});
    }
}

void System::finish(BaseNode& node)
{
    node.reset();
    for (Slot& input : node.inputs) {
        if (input.value.type() == FLOW) {
            input.value.setValue(FlowType{false});
        }
    }
}

void System::abortAll()
{
    while (!workStack_.empty()) {
        BaseNode* node = workStack_.back();
        workStack_.pop_back();
        finish(*node);
    }
    while (!waitingList_.empty()) {
        BaseNode* node = waitingList_.back();
        waitingList_.pop_back();
        finish(*node);
    }
}

void System::clear()
{
    workStack_.clear();
    waitingList_.clear();
    graph_ = Graph();
}

} // namespace vs
