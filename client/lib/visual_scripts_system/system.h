#pragma once

// Runs the visual-script graph of one client space on the main thread.
// Something raises a named event with named parameters; the event node of
// that name takes the parameters into its outputs and is queued. Each frame
// `tick` runs queued nodes: a finished node fires its outputs, which queue
// the linked nodes; a node that needs more time waits for the next tick. At
// most 300 node executions run per tick.

#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>

#include <absl/container/inlined_vector.h>

#include "visual_scripts_system/graph.h"
#include "visual_scripts_system/variable/variable.h"

namespace vs {

class InvokeParams {
public:
    struct Param {
        std::string_view name;
        std::optional<Variant> value;
    };

    InvokeParams() = default;
    InvokeParams(std::initializer_list<Param> params) : params_(params) {}

    void add(std::string_view name, Variant value) { params_.push_back({name, std::move(value)}); }

    // The value of the first parameter of that name, handed out once; a
    // second read is logged and gives nothing.
    std::optional<Variant> extract(std::string_view name);

private:
    absl::InlinedVector<Param, 4> params_;
};

class System {
public:
    static constexpr int kExecutionLimit = 300;

    System() = default;
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // Writes the parameters into the event node's outputs and queues it for
    // the next tick; a wrong invocation is logged and queues nothing.
    void invoke(std::string_view eventName, InvokeParams params);
    // Queues an event node whose outputs the caller has set.
    void pushEventNodeToWork(BaseNode& node);
    void tick(float dt);
    // Drops the graph and both lists without calling any node.
    void clear();
    // Takes over a loaded graph (after clear).
    void setGraph(Graph graph) { graph_ = std::move(graph); }

    // The graph's event node of that name, or null.
    BaseNode* eventNode(std::string_view eventName) const
    {
        const auto found = graph_.eventNodes.find(eventName);
        return found != graph_.eventNodes.end() ? found->second : nullptr;
    }

    const Graph& graph() const { return graph_; }
    size_t queuedCount() const { return workStack_.size(); }
    size_t waitingCount() const { return waitingList_.size(); }

private:
    void propagate(BaseNode& node);
    static void finish(BaseNode& node);
    void abortAll();

    Graph graph_;
    std::deque<BaseNode*> workStack_;
    std::deque<BaseNode*> waitingList_;
};

} // namespace vs
