#include "cstdmf/task_queue.h"

#include <sched.h>

#include <fmt/format.h>

#include "cstdmf/log.h"

namespace Concurrency {
namespace {

// Spins on a pool; yields now and then so the thread that will give an
// entry back gets to run even on a machine with few processors.
template <class T>
T* takeSpinning(internal::BoundedRing<T>& ring)
{
    for (uint32_t spins = 0;; ++spins) {
        if (T* entry = ring.dequeue())
            return entry;
        if (spins % 64 == 63)
            sched_yield();
    }
}

} // namespace

TaskQueue::TaskQueue(const char* name, uint32_t workerCount)
    : name_(name), workerContexts_(std::make_unique<WorkerContext[]>(workerCount)), workerCount_(workerCount),
      tasks_(std::make_unique<Task[]>(kTaskCount)), nodes_(std::make_unique<SuccessorNode[]>(kTaskCount))
{
    for (size_t i = 0; i < kTaskCount; ++i) {
        pool_.enqueue(&tasks_[i]);
        nodePool_.enqueue(&nodes_[i]);
    }
}

TaskQueue::~TaskQueue()
{
    stop(false);
}

void TaskQueue::start()
{
    stopFlag_ = false;
    exitedCount_ = 0;
    startedCount_ = 0;
    threads_ = std::make_unique<SimpleThread[]>(workerCount_);
    for (uint32_t i = 0; i < workerCount_; ++i) {
        workerContexts_[i].queue = this;
        const std::string threadName =
            workerCount_ == 1 ? fmt::format("{} thread", name_) : fmt::format("{} thread {}", name_, i + 1);
        if (threads_[i].init(threadName.c_str(), workerLoop, &workerContexts_[i]).started())
            ++startedCount_;
    }
}

void TaskQueue::stop(bool runRemaining)
{
    if (threads_) {
        stopFlag_ = true;
        // One signal wakes at most one worker.
        while (exitedCount_.load() != startedCount_) {
            wakeEvent_.set();
            sched_yield();
        }
        for (uint32_t i = 0; i < workerCount_; ++i)
            threads_[i].join();
        threads_.reset();
    }
    if (runRemaining) {
        while (Task* task = ready_.dequeue())
            runTask(task);
    }
}

Task* TaskQueue::takeFreeTask(TaskFunction function, void* argument, bool waitable)
{
    Task* task = takeSpinning(pool_);
    task->function = function;
    task->argument = argument;
    task->pending.store(1, std::memory_order_release);
    task->successors = nullptr;
    task->event.reset();
    task->waitable = waitable;
    task->graph = nullptr;
    return task;
}

SuccessorNode* TaskQueue::takeFreeNode()
{
    return takeSpinning(nodePool_);
}

void TaskQueue::makeReady(Task* task)
{
    // Never really full: there are only as many tasks as cells.
    ready_.enqueueUnlessFull(task);
    wakeEvent_.set();
}

TaskHandle TaskQueue::scheduleTask(TaskFunction function, void* argument, bool waitable)
{
    Task* task = takeFreeTask(function, argument, waitable);
    if (task->pending.fetch_sub(1, std::memory_order_acq_rel) == 1)
        makeReady(task);
    return TaskHandle(this, task);
}

void TaskQueue::runTask(Task* task)
{
    const TaskContext context{task->graph, task->nodeIndex, task->argument};
    task->function(&context);

    SuccessorNode* const successors = task->successors;
    for (SuccessorNode* node = successors; node; node = node->next) {
        if (node->task->pending.fetch_sub(1, std::memory_order_acq_rel) == 1)
            makeReady(node->task);
    }
    for (SuccessorNode* node = successors; node;) {
        SuccessorNode* const next = node->next;
        nodePool_.enqueueUnlessFull(node);
        node = next;
    }

    if (task->waitable)
        task->event.set();
    else
        moveTaskIntoPool(task);
}

void TaskQueue::moveTaskIntoPool(Task* task)
{
    // Really full only when a task comes back twice.
    if (pool_.enqueueUnlessFull(task))
        return;
    OV_LOG(Logging::Level::Error, nullptr,
           "failed to put task to taskPool: task: {}; queue: {}; used queue size: {} / {};\n", fmt::ptr(task),
           fmt::ptr(this), pool_.usedSize(), pool_.capacity());
}

void TaskQueue::workerLoop(void* context)
{
    TaskQueue& queue = *static_cast<WorkerContext*>(context)->queue;
    while (!queue.stopFlag_.load()) {
        if (Task* task = queue.ready_.dequeue())
            queue.runTask(task);
        else
            queue.wakeEvent_.wait();
    }
    ++queue.exitedCount_;
}

} // namespace Concurrency
