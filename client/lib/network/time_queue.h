#pragma once

#include <cstdint>
#include <vector>

#include "network/timer_handler.h"

namespace OV {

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
