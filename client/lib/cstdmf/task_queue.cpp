#include "cstdmf/task_queue.h"

#include <sched.h>

#include <algorithm>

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

// How often a worker that found nothing looks again before it sleeps, and
// the most pauses between two looks: looking often takes the ring's lines
// from the thread that fills it.
constexpr uint32_t kSearchSpins = 512;
constexpr uint32_t kMaxPauses = 32;

void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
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
    // Only a waitable task's completion signals its event.
    if (task->waitable)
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
    // Pairs with the fence of a worker going to sleep: either it sees this
    // task when it looks a last time, or this sees it asleep.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (sleeping_.load(std::memory_order_relaxed) != 0 && searching_.load(std::memory_order_relaxed) == 0)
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

Task* TaskQueue::takeReadyTask()
{
    // A worker that finds a task at once was never idle.
    if (Task* task = ready_.dequeue())
        return task;
    searching_.fetch_add(1);
    for (;;) {
        for (uint32_t spin = 0, pauses = 1; spin < kSearchSpins; ++spin, pauses = std::min(2 * pauses, kMaxPauses)) {
            if (stopFlag_.load(std::memory_order_relaxed)) {
                searching_.fetch_sub(1);
                return nullptr;
            }
            if (Task* task = ready_.dequeue()) {
                // The last one looking hands the search on while tasks
                // remain, so a burst reaches the sleepers one wake at a time.
                if (searching_.fetch_sub(1) == 1 && ready_.usedSize() != 0 && sleeping_.load() != 0)
                    wakeEvent_.set();
                return task;
            }
            for (uint32_t i = 0; i < pauses; ++i)
                cpuRelax();
        }
        // Announced asleep before the last look: see makeReady.
        sleeping_.fetch_add(1);
        searching_.fetch_sub(1);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (Task* task = ready_.dequeue()) {
            if (sleeping_.fetch_sub(1) > 1 && ready_.usedSize() != 0 && searching_.load() == 0)
                wakeEvent_.set();
            return task;
        }
        if (stopFlag_.load()) {
            sleeping_.fetch_sub(1);
            return nullptr;
        }
        wakeEvent_.wait();
        searching_.fetch_add(1);
        sleeping_.fetch_sub(1);
    }
}

void TaskQueue::workerLoop(void* context)
{
    TaskQueue& queue = *static_cast<WorkerContext*>(context)->queue;
    while (!queue.stopFlag_.load()) {
        if (Task* task = queue.takeReadyTask())
            queue.runTask(task);
    }
    ++queue.exitedCount_;
}

} // namespace Concurrency
