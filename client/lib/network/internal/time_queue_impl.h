#pragma once

// Template bodies of TimeQueueT; included by time_queue.h only.

#include <algorithm>
#include <utility>

namespace OV {

template <class TimeStamp>
TimerHandle TimeQueueT<TimeStamp>::add(TimeStamp time, TimeStamp interval, TimerHandler* handler, void* arg,
                                       const char* name)
{
    auto* node = new Node;
    node->owner = this;
    node->handler = handler;
    node->userArg = arg;
    node->state = WAITING;
    node->time = time;
    node->interval = interval;
    node->name = name;
    ++handler->numTimesRegistered;
    node->incRef();
    entries_.push_back(node);
    std::push_heap(entries_.begin(), entries_.end(), dueLater);
    return TimerHandle(node);
}

template <class TimeStamp>
TimerHandler* TimeQueueT<TimeStamp>::release(Node* node)
{
    node->state = CANCELLED;
    TimerHandler* handler = std::exchange(node->handler, nullptr);
    if (handler != nullptr)
        --handler->numTimesRegistered;
    return handler;
}

template <class TimeStamp>
void TimeQueueT<TimeStamp>::drop(Node* node)
{
    --numCancelled_;
    node->decRef();
}

template <class TimeStamp>
int TimeQueueT<TimeStamp>::process(TimeStamp now)
{
    int fired = 0;
    while (!entries_.empty() && (entries_.front()->isCancelled() || entries_.front()->time <= now)) {
        std::pop_heap(entries_.begin(), entries_.end(), dueLater);
        Node* node = entries_.back();
        entries_.pop_back();

        if (node->isCancelled()) {
            drop(node);
            continue;
        }

        ++fired;
        node->state = FIRING;
        node->handler->handleTimeout(TimerHandle(node), node->userArg);

        if (node->interval == 0) {
            if (!node->isCancelled()) {
                TimerHandler* handler = release(node);
                handler->onRelease(TimerHandle(node), node->userArg);
                onCancel();
            }
            drop(node);
        } else if (node->isCancelled()) {
            drop(node);
        } else {
            node->time += node->interval;
            node->state = WAITING;
            entries_.push_back(node);
            std::push_heap(entries_.begin(), entries_.end(), dueLater);
        }
    }
    return fired;
}

template <class TimeStamp>
void TimeQueueT<TimeStamp>::onCancel()
{
    ++numCancelled_;
    if (2 * numCancelled_ > entries_.size())
        purgeCancelled();
}

template <class TimeStamp>
void TimeQueueT<TimeStamp>::purgeCancelled()
{
    const auto firstCancelled =
        std::partition(entries_.begin(), entries_.end(), [](const Node* node) { return !node->isCancelled(); });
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
        std::vector<Node*> taken;
        taken.swap(entries_);
        while (!taken.empty()) {
            Node* node = taken.back();
            taken.pop_back();
            if (!node->isCancelled()) {
                TimerHandler* handler = release(node);
                if (callOnRelease && first && handler != nullptr)
                    handler->onRelease(TimerHandle(node), node->userArg);
            }
            node->decRef();
        }
        first = false;
    }
    numCancelled_ = 0;
    entries_.shrink_to_fit();
}

} // namespace OV
