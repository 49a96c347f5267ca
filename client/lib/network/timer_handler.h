#pragma once

#include "cstdmf/smart_pointer.h"

namespace OV {

class TimeQueueNode;

// The caller's hold on one timer. Null when there is no timer.
class TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(TimeQueueNode* node);

    // Ends the timer (its handler hears onRelease once) and nulls the handle.
    void cancel();
    // Lets go of the timer without ending it.
    void clearWithoutCancel() { node_.reset(); }
    bool isSet() const { return node_ != nullptr; }
    TimeQueueNode* node() const { return node_.get(); }

    friend bool operator==(const TimerHandle& a, const TimerHandle& b) { return a.node_ == b.node_; }

private:
    SmartPointer<TimeQueueNode> node_;
};

class TimerHandler {
public:
    virtual ~TimerHandler() = default;
    // The timer is due. The handle is the callee's own reference.
    virtual void handleTimeout(TimerHandle handle, void* arg) = 0;
    // The timer will never call this handler again (a one-shot fired, or it
    // was cancelled or cleared). The default only drops the handle.
    virtual void onRelease(TimerHandle handle, void* arg);
};

} // namespace OV
