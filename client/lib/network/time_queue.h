#pragma once

#include <cstdint>
#include <vector>

#include "cstdmf/timer_handle.h"

namespace OV {

// Timers kept as a binary heap, earliest at the top. Cancelling leaves an
// entry in place; more than half of the entries cancelled rebuilds the heap.
template <class TimeStamp>
class TimeQueueT final : public TimeQueueBase {
public:
    enum State : int32_t { WAITING = 0, FIRING = 1, CANCELLED = TimeQueueNode::kCancelled };

    // One timer: when it is due, how often it repeats and its caller's name.
    class Node final : public TimeQueueNode {
    public:
        TimeStamp time = 0;
        TimeStamp interval = 0;
        const char* name = "";

        bool isCancelled() const { return state == CANCELLED; }
    };

    TimeQueueT() = default;
    TimeQueueT(const TimeQueueT&) = delete;
    TimeQueueT& operator=(const TimeQueueT&) = delete;
    ~TimeQueueT() override { clear(true); }

    TimerHandle add(TimeStamp time, TimeStamp interval, TimerHandler* handler, void* arg, const char* name);
    // Fires every timer due at now (a repeating one once per interval it is
    // behind); returns how many fired.
    int process(TimeStamp now);
    void clear(bool callOnRelease);
    // Counts a cancelled entry; purges when more than half are cancelled.
    void onCancel() override;
    void purgeCancelled();

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    uint32_t numCancelled() const { return numCancelled_; }

    // The node a handle of this queue holds.
    static const Node* nodeOf(const TimerHandle& handle) { return static_cast<const Node*>(handle.node()); }

private:
    static bool dueLater(const Node* a, const Node* b) { return a->time > b->time; }
    // Cuts the handler link of an entry that will never fire again.
    static TimerHandler* release(Node* node);
    void drop(Node* node);

    std::vector<Node*> entries_;
    uint32_t numCancelled_ = 0;
};

using TimeQueue = TimeQueueT<uint64_t>;

} // namespace OV

#include "network/internal/time_queue_impl.h"
