#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "cstdmf/bounded_ring.h"
#include "cstdmf/simple_thread.h"
#include "cstdmf/task_handle.h"
#include "winsync/event.h"

namespace Concurrency {

class TaskGraph;
struct Task;

// What a work function receives, copied from its task on the running
// thread's stack. Graph tasks also find their graph and node.
struct TaskContext {
    TaskGraph* graph;
    int64_t nodeIndex;
    void* argument;
};

using TaskFunction = void (*)(const TaskContext* context);

// One waiting task on a finishing task's list of successors.
struct SuccessorNode {
    Task* task = nullptr;
    SuccessorNode* next = nullptr;
};

// Owned by its queue and reused for ever; never allocated per scheduling.
struct Task {
    // Signalled when a waitable task completes.
    WinSync::Event event{WinSync::Event::Reset::Manual};
    SuccessorNode* successors = nullptr;
    // Unfinished tasks this one waits for, plus one for its own release;
    // whoever brings it to 0 makes the task ready.
    std::atomic<int16_t> pending{0};
    // Waitable tasks stay out of the pool until a handle's wait returns them.
    bool waitable = false;
    int64_t nodeIndex = 0;
    TaskGraph* graph = nullptr;
    TaskFunction function = nullptr;
    void* argument = nullptr;
};

// Runs plain functions on a fixed set of worker threads. Everything it needs
// is made at construction: kTaskCount tasks and successor nodes and the
// lock-free rings of ready tasks, free tasks and free nodes. So at most
// kTaskCount tasks of one queue are outstanding: scheduling more spins until
// one comes back.
class alignas(64) TaskQueue {
public:
    static constexpr size_t kTaskCount = 2048;

    // The name is not copied and must outlive the queue.
    TaskQueue(const char* name, uint32_t workerCount);
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;
    // Stops the workers if they still run; tasks still ready are not run.
    ~TaskQueue();

    // Starts the workers, named "<name> thread" when there is one and
    // "<name> thread <n>" numbered from 1 otherwise.
    void start();
    // Stops and joins the workers; with runRemaining the tasks still ready
    // (and those they make ready) run on the calling thread.
    void stop(bool runRemaining);

    // A handle of a task scheduled with waitable false must not be waited
    // on: that task goes back to the pool by itself.
    TaskHandle scheduleTask(TaskFunction function, void* argument, bool waitable);

    // Returns a task to the pool; for handles and for owners that wait on a
    // task's event themselves.
    void moveTaskIntoPool(Task* task);

    const char* name() const { return name_; }
    uint32_t workerCount() const { return workerCount_; }
    // Tasks in the pool at this moment.
    uint32_t freeTaskCount() const { return pool_.usedSize(); }

private:
    friend class TaskGraph;

    struct WorkerContext {
        TaskQueue* queue;
    };

    // Both spin while the pool is empty: an owner holding every task must
    // give one back before anyone can go on. A task comes out set up to run
    // `function` once its one pending count is released.
    Task* takeFreeTask(TaskFunction function, void* argument, bool waitable);
    SuccessorNode* takeFreeNode();
    void makeReady(Task* task);
    void runTask(Task* task);
    // A ready task for a worker: spins a while, then sleeps until woken;
    // null once the queue stops.
    Task* takeReadyTask();
    static void workerLoop(void* context);

    const char* const name_;
    std::unique_ptr<SimpleThread[]> threads_;
    std::unique_ptr<WorkerContext[]> workerContexts_;
    const uint32_t workerCount_;
    uint32_t startedCount_ = 0;
    std::atomic<uint32_t> exitedCount_{0};
    internal::BoundedRing<Task> ready_{kTaskCount};
    internal::BoundedRing<Task> pool_{kTaskCount};
    // Twice the node count, a power of two with room for every node.
    internal::BoundedRing<SuccessorNode> nodePool_{2 * kTaskCount};
    WinSync::Event wakeEvent_{WinSync::Event::Reset::Auto};
    // Workers awake and looking for a task, and workers asleep or about to
    // be. A new task wakes a sleeper only when no one is looking, so a busy
    // queue makes no system calls.
    alignas(64) std::atomic<uint32_t> searching_{0};
    alignas(64) std::atomic<uint32_t> sleeping_{0};
    std::unique_ptr<Task[]> tasks_;
    std::unique_ptr<SuccessorNode[]> nodes_;
    std::atomic<bool> stopFlag_{false};
};

} // namespace Concurrency
