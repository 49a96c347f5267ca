#pragma once

// One input or output of a node: a named variable and the links to the
// peers' slots. A FLOW slot is an event slot, any other a variable slot.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <absl/container/inlined_vector.h>

#include "visual_scripts_system/variable/variable.h"

namespace vs {

class BaseNode;

// One end of a connection. For a link held by an output, `slotIndex` indexes
// the peer's inputs; for one held by an input, the peer's outputs. The graph
// owns every node.
struct SlotLink {
    BaseNode* node = nullptr;
    uint64_t slotIndex = 0;
};

struct Slot {
    Slot(std::string slotName, DataType type) : name(std::move(slotName)), value(type) {}

    // Before `index` when one is given and it is not the current count
    // (an index past the end appends); otherwise at the end.
    void addLink(SlotLink link, std::optional<size_t> index = std::nullopt);

    std::string name;
    Variable value;
    // What the graph file gave an input.
    std::optional<Variable> presetValue;
    std::vector<SlotLink> links;
};

// Up to 8 slots live inside the node.
using SlotList = absl::InlinedVector<Slot, 8>;

} // namespace vs
