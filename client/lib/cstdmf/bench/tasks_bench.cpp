#include <atomic>
#include <mutex>

#include <benchmark/benchmark.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include "cstdmf/task_graph.h"
#include "cstdmf/task_queue.h"

namespace {

void emptyTask(const Concurrency::TaskContext*) {}

// Empty tasks scheduled and completed per second on a queue shaped like the
// "Immediate queue" of an eight-processor machine.
void BM_ImmediateQueueThroughput(benchmark::State& state)
{
    Concurrency::TaskQueue queue("Immediate queue", 8);
    queue.start();
    const int64_t batch = state.range(0);
    for (auto _ : state) {
        for (int64_t i = 1; i < batch; ++i)
            queue.scheduleTask(emptyTask, nullptr, false);
        queue.scheduleTask(emptyTask, nullptr, true).wait();
        // The last task may finish before others still running.
        while (queue.freeTaskCount() != Concurrency::TaskQueue::kTaskCount)
            ;
    }
    queue.stop(true);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_ImmediateQueueThroughput)->Arg(1000)->Arg(100000)->Arg(1000000)->UseRealTime();

// The peer: the same empty tasks in a task_group of an eight-thread arena.
void BM_TbbTaskGroupThroughput(benchmark::State& state)
{
    tbb::task_arena arena(8);
    const int64_t batch = state.range(0);
    for (auto _ : state) {
        arena.execute([batch] {
            tbb::task_group group;
            for (int64_t i = 0; i < batch; ++i)
                group.run([] {});
            group.wait();
        });
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_TbbTaskGroupThroughput)->Arg(1000)->Arg(100000)->Arg(1000000)->UseRealTime();

struct Spawning {
    std::mutex graphMutex;
    std::atomic<int> toAdd{0};
};

// Each task that runs adds one sibling under the root (which still waits
// for it) while nodes remain to be added, so the graph grows past the
// pool's 2,048 tasks while it runs, with few tasks outstanding at a time.
void addSibling(const Concurrency::TaskContext* context)
{
    auto* spawning = static_cast<Spawning*>(context->argument);
    if (spawning->toAdd.fetch_sub(1) <= 0)
        return;
    std::lock_guard guard(spawning->graphMutex);
    context->graph->addTask(addSibling, spawning, 0);
}

// A graph of 10,000 nodes: 1,000 built up front, 9,000 added while it runs.
void BM_TaskGraphOf10000Nodes(benchmark::State& state)
{
    Concurrency::TaskQueue queue("Immediate queue", 8);
    queue.start();
    Concurrency::TaskGraph graph(queue);
    Spawning spawning;
    for (auto _ : state) {
        spawning.toAdd = 9000;
        graph.reset(10'001);
        for (int i = 0; i < 1000; ++i)
            graph.addTask(addSibling, &spawning);
        Concurrency::TaskHandle(&queue, graph.run()).wait();
        if (graph.nodeCount() != 10'001)
            state.SkipWithError("graph did not reach 10,000 nodes");
    }
    queue.stop(true);
    state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_TaskGraphOf10000Nodes)->UseRealTime();

// The peer of the graph: 1,000 tasks, each adding a sibling to the group
// while nodes remain to be added, then one wait for all 10,000.
struct TbbSibling {
    tbb::task_group* group;
    std::atomic<int>* toAdd;
    void operator()() const
    {
        if (toAdd->fetch_sub(1) > 0)
            group->run(*this);
    }
};

void BM_TbbTaskGroupOf10000Nodes(benchmark::State& state)
{
    tbb::task_arena arena(8);
    std::atomic<int> toAdd{0};
    for (auto _ : state) {
        toAdd = 9000;
        arena.execute([&toAdd] {
            tbb::task_group group;
            for (int i = 0; i < 1000; ++i)
                group.run(TbbSibling{&group, &toAdd});
            group.wait();
        });
    }
    state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_TbbTaskGroupOf10000Nodes)->UseRealTime();

} // namespace
