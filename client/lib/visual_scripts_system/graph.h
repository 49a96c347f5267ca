#pragma once

// A loaded visual-script graph: its event nodes by name, the nodes it owns in
// file order and its variables. Moved, never copied.

#include <memory>
#include <string>
#include <vector>

#include <unordered_map>

#include "visual_scripts_system/nodes/base_node.h"

namespace vs {

struct Graph {
    Graph() = default;
    Graph(Graph&&) = default;
    Graph& operator=(Graph&&) = default;
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    std::unordered_map<std::string, BaseNode*, FnvHash, std::equal_to<>> eventNodes;
    std::vector<std::unique_ptr<BaseNode>> nodes;
    std::vector<std::unique_ptr<GraphVariable>> variables;
};

} // namespace vs
