#pragma once

#include <cstdint>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"

// Timers of the engine's time queue, as far as cancelling them goes. The
// time queue itself belongs to the network layer; it derives from
// OV::TimeQueueBase and owns the nodes.
namespace OV {

class TimerHandler;

class TimeQueueBase {
public:
    virtual ~TimeQueueBase() = default;
    // Counts a cancelled node; the queue purges them once enough gather.
    virtual void onCancel() = 0;
};

class TimeQueueNode : public ReferenceCountBase<StandardDeleter> {
public:
    static constexpr int32_t kCancelled = 2;

    TimeQueueBase* owner = nullptr;
    TimerHandler* handler = nullptr; // null once released
    void* userArg = nullptr;
    int32_t state = 0; // kCancelled, or one of the time queue's own states
};

} // namespace OV

// Names one timer of a time queue; empty when it holds none.
class TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(OV::TimeQueueNode* node) : node_(node) {}

    // Cancels the timer held, if it is still active, and empties the handle.
    // The handler hears onRelease once; cancelling again only lets go.
    // Runs on the thread that owns the time queue.
    void cancel();

    bool isSet() const { return bool(node_); }
    OV::TimeQueueNode* node() const { return node_.get(); }

private:
    SmartPointer<OV::TimeQueueNode> node_;
};

namespace OV {

// The callback interface of timers.
class TimerHandler {
public:
    virtual ~TimerHandler() = default;
    virtual void handleTimeout(TimerHandle handle, void* userArg) = 0;
    // The timer will not fire again; the base just lets the handle go.
    virtual void onRelease(TimerHandle handle, void* userArg);

    // Timers registered with this handler; not atomic, the owning thread
    // alone changes it.
    int32_t numTimesRegistered = 0;
};

} // namespace OV
