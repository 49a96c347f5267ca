#pragma once

#include <cstdint>
#include <vector>

#include "cstdmf/reference_count.h"
#include "network/timer_handler.h"

namespace OV {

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

// Timers kept as a binary heap, earliest at the top. Cancelling leaves an
// entry in place; more than half of the entries cancelled rebuilds the heap.
template <class TimeStamp>
class TimeQueueT final : public TimeQueueBase {
public:
    TimeQueueT() = default;
    TimeQueueT(const TimeQueueT&) = delete;
    TimeQueueT& operator=(const TimeQueueT&) = delete;
    ~TimeQueueT() override { clear(true); }

    TimerHandle add(TimeStamp time, TimeStamp interval, TimerHandler* handler, void* arg, const char* name);
    // Fires every timer due at now (a repeating one once per interval it is
    // behind); returns how many fired.
    int process(TimeStamp now);
    void clear(bool callOnRelease);
    void noteCancelled() override;
    void purgeCancelled();

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    uint32_t numCancelled() const { return numCancelled_; }

private:
    static bool dueLater(const TimeQueueNode* a, const TimeQueueNode* b) { return a->time_ > b->time_; }
    void drop(TimeQueueNode* node);

    std::vector<TimeQueueNode*> entries_;
    uint32_t numCancelled_ = 0;
};

using TimeQueue = TimeQueueT<uint64_t>;

} // namespace OV

#include "network/internal/time_queue_impl.h"
