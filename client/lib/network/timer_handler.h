#pragma once

#include <cstdint>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"

namespace OV {

class TimerHandler;

class TimeQueueBase {
public:
    virtual ~TimeQueueBase() = default;
    virtual void noteCancelled() = 0;
};

// One timer: when it is due, how often it repeats and whom it calls.
// Held by its queue and by each handle; the counts change atomically.
class TimeQueueNode : public SafeReferenceCountBase<> {
public:
    enum State : int32_t { WAITING = 0, FIRING = 1, CANCELLED = 2 };

    TimeQueueNode(TimeQueueBase& owner, uint64_t time, uint64_t interval, TimerHandler* handler, void* arg,
                  const char* name)
        : owner_(&owner), handler_(handler), arg_(arg), time_(time), interval_(interval), name_(name)
    {
    }

    State state() const { return state_; }
    bool isCancelled() const { return state_ == CANCELLED; }
    uint64_t time() const { return time_; }
    uint64_t interval() const { return interval_; }
    const char* name() const { return name_; }
    void* arg() const { return arg_; }

    // Ends the timer: the handler hears onRelease once.
    void cancel();

private:
    template <class>
    friend class TimeQueueT;

    TimeQueueBase* owner_;
    TimerHandler* handler_;
    void* arg_;
    State state_ = WAITING;
    uint64_t time_;
    uint64_t interval_;
    const char* name_;
};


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
