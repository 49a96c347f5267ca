#include <atomic>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cstdmf/bounded_ring.h"
#include "cstdmf/task_graph.h"
#include "scoped_capture.h"

namespace Concurrency {
namespace {

// Each node records when it completed, in one global sequence.
struct Completion {
    Completion(std::atomic<int>* sequence) : clock(sequence) {}
    Completion(const Completion& other) : clock(other.clock) {}
    std::atomic<int>* clock;
    std::atomic<int> runs{0};
    int completedAt = -1;
};

void complete(const TaskContext* context)
{
    auto* completion = static_cast<Completion*>(context->argument);
    completion->completedAt = completion->clock->fetch_add(1);
    ++completion->runs;
}

class TaskGraphTest : public ::testing::Test {
protected:
    void SetUp() override { queue.start(); }
    void TearDown() override
    {
        queue.stop(true);
        EXPECT_EQ(queue.freeTaskCount(), TaskQueue::kTaskCount);
    }
    bool runAndWait(TaskGraph& graph) { return TaskHandle(&queue, graph.run()).wait(); }

    TaskQueue queue{"Graph queue", 4};
    std::atomic<int> clock{0};
};

TEST_F(TaskGraphTest, GraphOfOnlyTheRootCompletesAtOnce)
{
    TaskGraph graph(queue);
    graph.reset(1);
    EXPECT_TRUE(runAndWait(graph));
}

TEST_F(TaskGraphTest, ChildrenOfTheRootAllRunBeforeItCompletes)
{
    TaskGraph graph(queue);
    Completion tasks[3] = {{&clock}, {&clock}, {&clock}};
    graph.reset(4);
    for (Completion& task : tasks)
        graph.addTask(complete, &task);
    EXPECT_TRUE(runAndWait(graph));
    for (Completion& task : tasks)
        EXPECT_EQ(task.runs.load(), 1);
}

TEST_F(TaskGraphTest, ParentRunsOnlyAfterItsChild)
{
    TaskGraph graph(queue);
    Completion a{&clock}, b{&clock};
    graph.reset(3);
    const int64_t aIndex = graph.addTask(complete, &a);
    graph.addTask(complete, &b, aIndex);
    EXPECT_TRUE(runAndWait(graph));
    EXPECT_LT(b.completedAt, a.completedAt);
    EXPECT_EQ(clock.load(), 2);
}

// A running task that adds work: a sibling under its own parent, which
// delays the parent, and a child under itself, which must be refused.
struct Spawner {
    std::atomic<int>* clock;
    Completion* sibling;
    Completion* refused;
    int64_t siblingIndex = 0;
    int64_t refusedIndex = 0;
};

void spawn(const TaskContext* context)
{
    auto* spawner = static_cast<Spawner*>(context->argument);
    spawner->siblingIndex = context->graph->addTask(complete, spawner->sibling, 0);
    spawner->refusedIndex = context->graph->addTask(complete, spawner->refused, context->nodeIndex);
}

TEST_F(TaskGraphTest, RunningTaskAddsUnderAWaitingParentButNeverUnderAReleasedOne)
{
    TaskGraph graph(queue);
    Completion sibling{&clock}, refused{&clock};
    Spawner spawner{&clock, &sibling, &refused};
    graph.reset(8);
    graph.addTask(spawn, &spawner);
    Logging::testing::ScopedCapture capture;
    EXPECT_TRUE(runAndWait(graph));
    EXPECT_EQ(spawner.siblingIndex, 2);
    EXPECT_EQ(sibling.runs.load(), 1);
    EXPECT_EQ(spawner.refusedIndex, -1);
    EXPECT_EQ(refused.runs.load(), 0);
    EXPECT_EQ(capture.matching("has already been released").size(), 1u);
    EXPECT_EQ(graph.nodeCount(), 3u);
}

TEST_F(TaskGraphTest, ResetKeepsExactlyTheOneUnusedEdge)
{
    TaskGraph graph(queue);
    Completion a{&clock};
    graph.reset(4);
    graph.addTask(complete, &a);
    EXPECT_EQ(graph.edgeCount(), 2u);
    EXPECT_TRUE(runAndWait(graph));
    graph.reset(4);
    EXPECT_EQ(graph.edgeCount(), 1u);
    EXPECT_EQ(graph.nodeCount(), 1u);
    EXPECT_TRUE(runAndWait(graph));
}

TEST_F(TaskGraphTest, GraphBeyondThePoolIsRefusedBeforeItRuns)
{
    TaskGraph graph(queue);
    std::vector<Completion> tasks(TaskQueue::kTaskCount, Completion{&clock});
    graph.reset(TaskQueue::kTaskCount);
    Logging::testing::ScopedCapture capture;
    int64_t last = 0;
    for (size_t i = 0; i + 1 < TaskQueue::kTaskCount; ++i)
        last = graph.addTask(complete, &tasks[i]);
    EXPECT_EQ(last, int64_t(TaskQueue::kTaskCount) - 1);
    EXPECT_EQ(graph.addTask(complete, &tasks.back()), -1);
    EXPECT_TRUE(runAndWait(graph));
    EXPECT_EQ(clock.load(), int(TaskQueue::kTaskCount) - 1);
}

TEST_F(TaskGraphTest, RandomGraphsRunEveryTaskOnceAndChildrenBeforeParents)
{
    std::mt19937 random(1234);
    TaskGraph graph(queue);
    for (int round = 0; round < 40; ++round) {
        const int count = 1 + int(random() % 1500);
        std::vector<Completion> tasks(size_t(count) + 1, Completion{&clock});
        std::vector<std::pair<int64_t, int64_t>> edges;
        graph.reset(size_t(count) * 2);
        for (int64_t child = 1; child <= count; ++child) {
            const int64_t parent = int64_t(random() % uint32_t(child));
            ASSERT_EQ(graph.addTask(complete, &tasks[size_t(child)], parent), child);
            edges.emplace_back(parent, child);
            if (child > 2 && random() % 3 == 0) {
                const int64_t extraParent = 1 + int64_t(random() % uint32_t(child - 1));
                ASSERT_TRUE(graph.addDependency(extraParent, child));
                edges.emplace_back(extraParent, child);
            }
        }
        clock = 0;
        ASSERT_TRUE(runAndWait(graph));
        for (int64_t i = 1; i <= count; ++i)
            ASSERT_EQ(tasks[size_t(i)].runs.load(), 1) << "round " << round << " node " << i;
        for (auto [parent, child] : edges) {
            if (parent != 0) {
                ASSERT_LT(tasks[size_t(child)].completedAt, tasks[size_t(parent)].completedAt);
            }
        }
    }
}

TEST(BoundedRingTest, ManyProducersAndConsumersLoseAndDuplicateNothing)
{
    constexpr int kPerProducer = 50000;
    constexpr int kProducers = 4;
    internal::BoundedRing<int> ring(64);
    std::vector<int> values(kPerProducer * kProducers);
    std::vector<std::atomic<int>> seen(values.size());
    std::atomic<int> consumed{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) {
                int* value = &values[size_t(p * kPerProducer + i)];
                while (!ring.enqueue(value))
                    std::this_thread::yield();
            }
        });
    for (int c = 0; c < 4; ++c)
        threads.emplace_back([&] {
            while (consumed.load() < int(values.size())) {
                if (int* value = ring.dequeue()) {
                    ++seen[size_t(value - values.data())];
                    ++consumed;
                } else {
                    std::this_thread::yield();
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    for (auto& count : seen)
        ASSERT_EQ(count.load(), 1);
    EXPECT_EQ(ring.dequeue(), nullptr);
    EXPECT_EQ(ring.usedSize(), 0u);
}

TEST(BoundedRingTest, RingAsLargeAsItsValuesNeverLosesOneThatCirculates)
{
    // As many values as cells, taken and given back by many threads: plain
    // enqueues now and then find the next cell not yet released.
    constexpr size_t kCells = 64;
    internal::BoundedRing<int> ring(kCells);
    std::vector<int> values(kCells);
    for (int& value : values)
        ASSERT_TRUE(ring.enqueue(&value));
    std::atomic<int> lost{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50000; ++i) {
                if (int* value = ring.dequeue())
                    if (!ring.enqueueUnlessFull(value))
                        ++lost;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(lost.load(), 0);
    EXPECT_EQ(ring.usedSize(), kCells);
    int extra = 0;
    EXPECT_FALSE(ring.enqueueUnlessFull(&extra));
}

} // namespace
} // namespace Concurrency
