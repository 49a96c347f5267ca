#pragma once

// The node base classes of visual scripts. A node owns typed input and
// output slots, may expose named parameters that the graph file fills, and
// does its job in `work`. Nodes are used only by the thread that ticks their
// space.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "visual_scripts_system/variable/slot.h"
#include "visual_scripts_system/variable/variable.h"

namespace vs {

// A graph variable: the value variable nodes read and write, and the value
// the graph file gave it.
struct GraphVariable {
    std::string name;
    Variable value;
    Variable initialValue;
};

// A named value set from a node's "parameters" section; the name is static
// text.
struct Parameter {
    std::string_view name;
    Variable value;
};

class BaseNode {
public:
    enum Kind : int32_t { EVENT = 0, VARIABLE = 1, ORDINARY = 2 };
    enum DynamicSlotMode : int32_t { NO_DYNAMIC_SLOTS = 0, COUNTED = 1, NAMED = 2 };

    BaseNode() = default;
    virtual ~BaseNode() = default;
    BaseNode(const BaseNode&) = delete;
    BaseNode& operator=(const BaseNode&) = delete;

    // The name the type is registered under.
    virtual std::string_view typeName() const = 0;
    // Runs the node once; true when finished, false to run again next tick.
    virtual bool work(float dt) = 0;
    // After the node finished or was aborted.
    virtual void reset() {}
    // What the node is looked up by (event name, variable name).
    virtual std::string_view name() const { return {}; }
    virtual std::span<Parameter> parameters() { return {}; }
    // The variable of output slot i; i is below the output count.
    virtual const Variable* outputValue(size_t i) const { return &outputs[i].value; }

    // Appends an input slot holding the type's default; its index.
    size_t addInputSlot(std::string slotName, DataType type);
    // Before `index` when one is given and it is not the output count;
    // otherwise at the end. Answers the number of outputs minus one.
    uint64_t addOutputSlot(std::string slotName, DataType type, std::optional<size_t> index = std::nullopt);
    // Counted mode: `count` FLOW outputs named "i<index>"; named mode: one
    // FLOW output `slotName` placed as addOutputSlot places it. Logged and
    // refused on a node without dynamic outputs.
    void addDynamicOutputSlot(int32_t count, std::string slotName, std::optional<size_t> index = std::nullopt);

    // Input i read as T: the first link's source output when the slot has
    // links, else the slot's own value; the zero value of T when the source
    // holds another type.
    template <class T>
    const T& inputValue(size_t i) const
    {
        static const T zero{};
        const Variable* source = inputSource(i);
        const T* value = std::get_if<T>(&source->value());
        return value != nullptr ? *value : zero;
    }
    // The variable input i reads from (see inputValue).
    const Variable* inputSource(size_t i) const;

    // Fires output i (a FLOW output).
    void fire(size_t i) { outputs[i].value.setValue(FlowType{true}); }

    int32_t id = -1;
    SlotList inputs;
    SlotList outputs;
    Kind kind = ORDINARY;
    DynamicSlotMode dynamicSlotMode = NO_DYNAMIC_SLOTS;
    int32_t firstDynamicSlot = -1;
};

// A node that starts a flow when its event is raised; found by its "name"
// parameter.
class BaseEventNode : public BaseNode {
public:
    BaseEventNode();

    std::string_view name() const override;
    std::span<Parameter> parameters() override { return {&nameParameter_, 1}; }

private:
    Parameter nameParameter_{"name", Variable(STRING)};
};

// A node bound to a graph variable named by its "Variable_name" parameter.
class BaseVariableNode : public BaseNode {
public:
    BaseVariableNode();

    std::string_view typeName() const override { return "<error>"; }
    bool work(float) override { return true; }
    std::string_view name() const override;
    std::span<Parameter> parameters() override { return {&nameParameter_, 1}; }
    // Binds the variable and names it in the parameter.
    virtual void setVariable(GraphVariable& variable);

    GraphVariable* variable() const { return variable_; }

private:
    Parameter nameParameter_{"Variable_name", Variable(STRING)};
    GraphVariable* variable_ = nullptr;
};

} // namespace vs
