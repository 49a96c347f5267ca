#pragma once

#include <cstdint>
#include <vector>

#include "cstdmf/task_queue.h"

namespace Concurrency {

// One piece of work split into dependent tasks on a task queue. A parent
// waits for its children; node 0 is a root that does nothing, so it
// completes after every task of the graph. The owner rebuilds the graph for
// each run:
//
//   graph.reset(capacity);
//   int64_t a = graph.addTask(f, x);        // child of the root
//   graph.addTask(g, y, a);                 // a waits for it
//   TaskHandle handle(queue, graph.run());  // later: handle.wait()
//
// Only the owner builds the graph, except that a task of a running graph
// may add tasks to it, one thread at a time. A task added while the graph
// runs starts at once; its parent must still be waiting (a running task
// adds siblings under its own parent, not children under itself).
class TaskGraph {
public:
    // Uses the process queue of that index.
    explicit TaskGraph(uint8_t queueIndex);
    explicit TaskGraph(TaskQueue& queue);
    TaskGraph(const TaskGraph&) = delete;
    TaskGraph& operator=(const TaskGraph&) = delete;

    // Starts a new graph with a fresh root; only after the previous run has
    // been waited for.
    void reset(size_t capacity);
    // Returns the new node's index, or -1 when the task is refused: the
    // parent has already been released (so it would run a second time), or
    // a graph not yet running already holds every task of the queue.
    int64_t addTask(TaskFunction function, void* argument, int64_t parent = 0);
    // The parent waits for the child. False when the parent has already
    // been released.
    bool addDependency(int64_t parent, int64_t child);
    // Releases the graph; returns the root task, which signals its event when
    // the whole graph has completed.
    Task* run();

    size_t nodeCount() const { return nodes_.size(); }
    // Edge entries, the unused entry 0 included.
    size_t edgeCount() const { return edges_.size(); }

private:
    struct Node {
        Task* task;
        int64_t firstEdge; // 0: no child
        bool visited;
    };
    struct Edge {
        int64_t target;
        int64_t nextEdge; // 0: none
    };

    TaskQueue& queue();
    Task* takeTask(TaskFunction function, void* argument, bool waitable);
    bool holdParent(int64_t parent);
    void link(int64_t parent, int64_t child);

    std::vector<Node> nodes_;
    std::vector<Edge> edges_;
    uint8_t queueIndex_ = 0;
    TaskQueue* queue_ = nullptr;
    bool running_ = false;
};

} // namespace Concurrency
