#pragma once

// Template bodies of TimeQueueT; included by time_queue.h only.

#include <algorithm>
#include <utility>

namespace OV {

template <class TimeStamp>
TimerHandle TimeQueueT<TimeStamp>::add(TimeStamp time, TimeStamp interval, TimerHandler* handler, void* arg,
                                       const char* name)
{
    auto* node = new TimeQueueNode(*this, time, interval, handler, arg, name);
    node->incRef();
    entries_.push_back(node);
    std::push_heap(entries_.begin(), entries_.end(), dueLater);
    return TimerHandle(node);
}

template <class TimeStamp>
void TimeQueueT<TimeStamp>::drop(TimeQueueNode* node)
{
    --numCancelled_;
    node->decRef();
}

template <class TimeStamp>
int TimeQueueT<TimeStamp>::process(TimeStamp now)
{
    int fired = 0;
    while (!entries_.empty() && (entries_.front()->isCancelled() || entries_.front()->time_ <= now)) {
        std::pop_heap(entries_.begin(), entries_.end(), dueLater);
        TimeQueueNode* node = entries_.back();
        entries_.pop_back();

        if (node->isCancelled()) {
            drop(node);
            continue;
        }

        ++fired;
        node->state_ = TimeQueueNode::FIRING;
        node->handler_->handleTimeout(TimerHandle(node), node->arg_);

        if (node->interval_ == 0) {
            if (!node->isCancelled()) {
                node->state_ = TimeQueueNode::CANCELLED;
                TimerHandler* handler = std::exchange(node->handler_, nullptr);
                handler->onRelease(TimerHandle(node), node->arg_);
                noteCancelled();
            }
            drop(node);
        } else if (node->isCancelled()) {
            drop(node);
        } else {
            node->time_ += node->interval_;
            node->state_ = TimeQueueNode::WAITING;
            entries_.push_back(node);
            std::push_heap(entries_.begin(), entries_.end(), dueLater);
        }
    }
    return fired;
}

template <class TimeStamp>
void TimeQueueT<TimeStamp>::noteCancelled()
{
    ++numCancelled_;
    if (2 * numCancelled_ > entries_.size())
        purgeCancelled();
}

template <class TimeStamp>
void TimeQueueT<TimeStamp>::purgeCancelled()
{
    const auto firstCancelled = std::partition(entries_.begin(), entries_.end(),
                                               [](const TimeQueueNode* node) { return !node->isCancelled(); });
    for (auto it = firstCancelled; it != entries_.end(); ++it)
        drop(*it);
    entries_.erase(firstCancelled, entries_.end());
    std::make_heap(entries_.begin(), entries_.end(), dueLater);
}

template <class TimeStamp>
void TimeQueueT<TimeStamp>::clear(bool callOnRelease)
{
    // Entries that onRelease adds while this runs are ended too, but without
    // further calls, so a handler that always re-arms cannot keep us here.
    bool first = true;
    while (!entries_.empty()) {
        std::vector<TimeQueueNode*> taken;
        taken.swap(entries_);
        while (!taken.empty()) {
            TimeQueueNode* node = taken.back();
            taken.pop_back();
            if (!node->isCancelled()) {
                node->state_ = TimeQueueNode::CANCELLED;
                TimerHandler* handler = std::exchange(node->handler_, nullptr);
                if (callOnRelease && first && handler != nullptr)
                    handler->onRelease(TimerHandle(node), node->arg_);
            }
            node->decRef();
        }
        first = false;
    }
    numCancelled_ = 0;
    entries_.shrink_to_fit();
}

} // namespace OV
