#pragma once

// Node types written as script classes. A registered class declares its
// slots in its own "INPUT_SLOTS" and "OUTPUT_SLOTS" lists of (name, DataType)
// pairs; each node makes one instance of it on first use and calls its
// "work(dt, inputs)" and "reset()". Runs on the thread that holds the
// interpreter (the thread that ticks the spaces).

#include <memory>
#include <string>
#include <vector>

#include "pyscript/script_object.h"
#include "visual_scripts_system/nodes/base_node.h"

namespace vs {

struct SlotDescription {
    std::string name;
    DataType type;
};

// What a registration keeps of a script class. Nodes share it with the
// registry, so that a node made on the space-loading thread takes no script
// reference there.
struct PythonNodeType {
    ScriptObject nodeClass;
    std::string className;
    std::vector<SlotDescription> inputs;
    std::vector<SlotDescription> outputs;
};

class PythonNode final : public BaseNode {
public:
    explicit PythonNode(std::shared_ptr<const PythonNodeType> type);

    std::string_view typeName() const override { return type_->className; }
    bool work(float dt) override;
    void reset() override;

    // Creates the instance on the first call; a failure is logged once.
    void lazyInit();

private:
    // Writes the outputs of a "work" result and answers whether the node
    // finished.
    bool takeResult(PyObject* result);

    bool initialised_ = false;
    std::shared_ptr<const PythonNodeType> type_;
    ScriptObject instance_;
};

namespace python {

// A variable as a script value (FLOW as whether it is active); false with
// the script error set when no value can be made.
bool getFromVariable(const Variable& variable, ScriptObject& result);

} // namespace python

} // namespace vs
