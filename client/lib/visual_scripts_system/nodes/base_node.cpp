#include "visual_scripts_system/nodes/base_node.h"

#include <fmt/format.h>

#include "cstdmf/log.h"

namespace vs {

namespace {

std::string_view textOf(const Variable& variable)
{
    const std::string* text = std::get_if<std::string>(&variable.value());
    return text != nullptr ? std::string_view(*text) : std::string_view();
}

void insertSlot(SlotList& list, Slot slot, std::optional<size_t> index)
{
    if (index && *index < list.size()) {
        list.insert(list.begin() + std::ptrdiff_t(*index), std::move(slot));
    } else {
        list.push_back(std::move(slot));
    }
}

} // namespace

size_t BaseNode::addInputSlot(std::string slotName, DataType type)
{
    inputs.emplace_back(std::move(slotName), type);
    return inputs.size() - 1;
}

uint64_t BaseNode::addOutputSlot(std::string slotName, DataType type, std::optional<size_t> index)
{
    insertSlot(outputs, Slot(std::move(slotName), type), index);
    return outputs.size() - 1;
}

void BaseNode::addDynamicOutputSlot(int32_t count, std::string slotName, std::optional<size_t> index)
{
    if (dynamicSlotMode == NO_DYNAMIC_SLOTS) {
        OV_LOG(Logging::Level::Error, "Other",
               "VisualScripts: trying to add dynamic slot to node ({}) not marked as dynamic slots storer\n",
               typeName());
        return;
    }
    if (firstDynamicSlot == -1) {
        firstDynamicSlot = int32_t(outputs.size());
    }
    if (dynamicSlotMode == COUNTED) {
        if (count <= 0) {
            return;
        }
        outputs.reserve(outputs.size() + size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            outputs.emplace_back(fmt::format("i{}", outputs.size()), FLOW);
        }
        return;
    }
    addOutputSlot(std::move(slotName), FLOW, index);
}

const Variable* BaseNode::inputSource(size_t i) const
{
    const Slot& slot = inputs[i];
    if (!slot.links.empty() && slot.links.front().node != nullptr) {
        return slot.links.front().node->outputValue(slot.links.front().slotIndex);
    }
    return &slot.value;
}

BaseEventNode::BaseEventNode()
{
    kind = EVENT;
}

std::string_view BaseEventNode::name() const
{
    return textOf(nameParameter_.value);
}

BaseVariableNode::BaseVariableNode()
{
    kind = VARIABLE;
}

std::string_view BaseVariableNode::name() const
{
    if (variable_ != nullptr) {
        return variable_->name;
    }
    return textOf(nameParameter_.value);
}

void BaseVariableNode::setVariable(GraphVariable& variable)
{
    variable_ = &variable;
    nameParameter_.value.setValue(variable.name);
}

} // namespace vs
