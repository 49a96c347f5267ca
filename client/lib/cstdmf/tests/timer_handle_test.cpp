#include <gtest/gtest.h>

#include "cstdmf/timer_handle.h"

namespace {

// Stands in for the network layer's time queue.
struct CountingQueue : OV::TimeQueueBase {
    void onCancel() override { ++cancels; }
    int cancels = 0;
};

struct RecordingHandler : OV::TimerHandler {
    void handleTimeout(TimerHandle, void*) override {}
    void onRelease(TimerHandle handle, void* userArg) override
    {
        ++releases;
        releasedNode = handle.node();
        releasedArg = userArg;
    }
    int releases = 0;
    OV::TimeQueueNode* releasedNode = nullptr;
    void* releasedArg = nullptr;
};

struct TrackedNode : OV::TimeQueueNode {
    explicit TrackedNode(bool& destroyed) : destroyed_(destroyed) {}
    ~TrackedNode() override { destroyed_ = true; }
    bool& destroyed_;
};

TEST(TimerHandleTest, CancellingAnActiveTimerReleasesItsHandlerExactlyOnce)
{
    CountingQueue queue;
    RecordingHandler handler;
    handler.numTimesRegistered = 2;
    int userData = 0;
    bool destroyed = false;
    auto* node = new TrackedNode(destroyed);
    node->owner = &queue;
    node->handler = &handler;
    node->userArg = &userData;

    TimerHandle handle(node);
    TimerHandle copy = handle;
    handle.cancel();
    EXPECT_FALSE(handle.isSet());
    EXPECT_EQ(handler.releases, 1);
    EXPECT_EQ(handler.releasedNode, node);
    EXPECT_EQ(handler.releasedArg, &userData);
    EXPECT_EQ(handler.numTimesRegistered, 1);
    EXPECT_EQ(node->handler, nullptr);
    EXPECT_EQ(node->state, OV::TimeQueueNode::kCancelled);
    EXPECT_EQ(queue.cancels, 1);
    EXPECT_FALSE(destroyed);

    // A second handle to the cancelled timer only lets its reference go.
    copy.cancel();
    EXPECT_EQ(handler.releases, 1);
    EXPECT_EQ(queue.cancels, 1);
    EXPECT_TRUE(destroyed);
}

TEST(TimerHandleTest, CancellingAnEmptyHandleDoesNothing)
{
    TimerHandle handle;
    handle.cancel();
    EXPECT_FALSE(handle.isSet());
}

} // namespace
