#include "cstdmf/task_graph.h"

#include "cstdmf/log.h"
#include "cstdmf/task_system.h"

namespace Concurrency {
namespace {

void doNothing(const TaskContext*) {}

} // namespace

TaskGraph::TaskGraph(uint8_t queueIndex) : queueIndex_(queueIndex) {}

TaskGraph::TaskGraph(TaskQueue& queue) : queue_(&queue) {}

TaskQueue& TaskGraph::queue()
{
    return queue_ ? *queue_ : *taskQueues[queueIndex_];
}

Task* TaskGraph::takeTask(TaskFunction function, void* argument, bool waitable)
{
    return queue().takeFreeTask(function, argument, waitable);
}

void TaskGraph::reset(size_t capacity)
{
    nodes_.reserve(capacity);
    edges_.reserve(capacity);
    nodes_.clear();
    nodes_.push_back({takeTask(doNothing, nullptr, true), 0, false});
    edges_.resize(1);
    edges_[0] = {0, 0};
    running_ = false;
}

bool TaskGraph::holdParent(int64_t parent)
{
    if (parent < 0 || size_t(parent) >= nodes_.size())
        return false;
    // A released parent's count has reached 0; raising it again would make
    // the parent ready a second time. Its task may even be back in the pool
    // and serving someone else, which the owner check catches.
    Task* task = nodes_[parent].task;
    if (parent != 0 && (task->graph != this || task->nodeIndex != parent))
        return false;
    int16_t pending = task->pending.load(std::memory_order_acquire);
    do {
        if (pending <= 0)
            return false;
    } while (!task->pending.compare_exchange_weak(pending, int16_t(pending + 1), std::memory_order_acq_rel));
    return true;
}

void TaskGraph::link(int64_t parent, int64_t child)
{
    SuccessorNode* node = queue().takeFreeNode();
    Task* childTask = nodes_[child].task;
    node->task = nodes_[parent].task;
    node->next = childTask->successors;
    childTask->successors = node;
    edges_.push_back({child, nodes_[parent].firstEdge});
    nodes_[parent].firstEdge = int64_t(edges_.size() - 1);
}

bool TaskGraph::addDependency(int64_t parent, int64_t child)
{
    if (child <= 0 || size_t(child) >= nodes_.size() || !holdParent(parent)) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "TaskGraph::addDependency: node %lld cannot wait for node %lld (released or unknown)\n",
                static_cast<long long>(parent), static_cast<long long>(child));
        return false;
    }
    link(parent, child);
    return true;
}

int64_t TaskGraph::addTask(TaskFunction function, void* argument, int64_t parent)
{
    // Before the run nothing comes back to the pool, so one task more than
    // the pool holds would wait for ever.
    if (!running_ && nodes_.size() >= TaskQueue::kTaskCount) {
        OV_LOGF(Logging::Level::Error, nullptr, "TaskGraph::addTask: a graph holds at most %zu tasks before it runs\n",
                TaskQueue::kTaskCount);
        return -1;
    }
    if (!holdParent(parent)) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "TaskGraph::addTask: parent node %lld has already been released; task not added\n",
                static_cast<long long>(parent));
        return -1;
    }

    Task* task = takeTask(function, argument, false);
    const int64_t index = int64_t(nodes_.size());
    nodes_.push_back({task, 0, running_});
    task->graph = this;
    task->nodeIndex = index;
    link(parent, index);

    if (running_ && task->pending.fetch_sub(1, std::memory_order_acq_rel) == 1)
        queue().makeReady(task);
    return index;
}

Task* TaskGraph::run()
{
    // Breadth first from the root, so every task is released after its
    // parent: parents are counted down before their children can finish.
    Node* levels[2][TaskQueue::kTaskCount];
    // Tasks, not nodes: tasks added once the first is released may move
    // the node array.
    Task* order[TaskQueue::kTaskCount];
    size_t levelSize[2] = {1, 0};
    size_t ordered = 0;
    levels[0][0] = &nodes_[0];
    nodes_[0].visited = true;
    for (int current = 0; levelSize[current] != 0; current ^= 1) {
        const int next = current ^ 1;
        levelSize[next] = 0;
        for (size_t i = 0; i < levelSize[current]; ++i) {
            Node* node = levels[current][i];
            order[ordered++] = node->task;
            for (int64_t edge = node->firstEdge; edge != 0; edge = edges_[edge].nextEdge) {
                Node& child = nodes_[edges_[edge].target];
                if (!child.visited) {
                    child.visited = true;
                    levels[next][levelSize[next]++] = &child;
                }
            }
        }
    }

    running_ = true;
    Task* const root = nodes_[0].task;
    for (size_t i = 0; i < ordered; ++i) {
        Task* task = order[i];
        if (task->pending.fetch_sub(1, std::memory_order_acq_rel) == 1)
            queue().makeReady(task);
    }
    return root;
}

} // namespace Concurrency
