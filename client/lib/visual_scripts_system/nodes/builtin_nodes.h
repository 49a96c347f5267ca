#pragma once

// The node types the client offers by itself; `vs::init` registers them.

#include <string_view>

#include "visual_scripts_system/nodes/base_node.h"

namespace vs {

class GameStart final : public BaseEventNode {
public:
    GameStart();
    std::string_view typeName() const override { return "GameStart"; }
    std::string_view name() const override { return "GameStart"; }
    std::span<Parameter> parameters() override { return {}; }
    bool work(float dt) override;
};

// Its outputs are written by the event that queues it.
class TriggerNode final : public BaseEventNode {
public:
    TriggerNode();
    std::string_view typeName() const override { return "TriggerNode"; }
    bool work(float) override { return true; }
};

class DelayNode final : public BaseNode {
public:
    DelayNode();
    std::string_view typeName() const override { return "DelayNode"; }
    bool work(float dt) override;
    float elapsed() const { return elapsed_; }

private:
    // Survives an abort; cleared only when the delay fires.
    float elapsed_ = 0.f;
};

class IfCondition final : public BaseNode {
public:
    IfCondition();
    std::string_view typeName() const override { return "IfCondition"; }
    bool work(float dt) override;
};

class RandomSwitch final : public BaseNode {
public:
    RandomSwitch();
    std::string_view typeName() const override { return "RandomSwitch"; }
    bool work(float dt) override;
};

class PrintLog final : public BaseNode {
public:
    PrintLog();
    std::string_view typeName() const override { return "PrintLog"; }
    bool work(float dt) override;
};

class FxSpawner final : public BaseNode {
public:
    FxSpawner();
    std::string_view typeName() const override { return "FxSpawner"; }
    bool work(float dt) override;
};

class CompareStrings final : public BaseNode {
public:
    CompareStrings();
    std::string_view typeName() const override { return "CompareStrings"; }
    bool work(float dt) override;
};

class IntToString final : public BaseNode {
public:
    IntToString();
    std::string_view typeName() const override { return "IntToString"; }
    bool work(float dt) override;
};

class IntIncrement final : public BaseNode {
public:
    IntIncrement();
    std::string_view typeName() const override { return "IntIncrement"; }
    bool work(float dt) override;
};

class WeatherCheckNode final : public BaseNode {
public:
    WeatherCheckNode();
    std::string_view typeName() const override { return "WeatherCheckNode"; }
    bool work(float dt) override;
};

class Setter final : public BaseVariableNode {
public:
    Setter();
    std::string_view typeName() const override { return "Setter"; }
    bool work(float dt) override;
    void setVariable(GraphVariable& variable) override;
};

class Getter final : public BaseVariableNode {
public:
    std::string_view typeName() const override { return "Getter"; }
    bool work(float) override { return true; }
    void setVariable(GraphVariable& variable) override;
    // Output 0 is the bound variable itself.
    const Variable* outputValue(size_t i) const override;
};

} // namespace vs
