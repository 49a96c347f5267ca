#include "network/timer_handler.h"

#include "network/time_queue.h"

namespace OV {

TimerHandle::TimerHandle(TimeQueueNode* node) : node_(node) {}

void TimerHandle::cancel()
{
    SmartPointer<TimeQueueNode> node = std::move(node_);
    if (node)
        node->cancel();
}

void TimerHandler::onRelease(TimerHandle, void*) {}

void TimeQueueNode::cancel()
{
    if (state_ == CANCELLED)
        return;
    state_ = CANCELLED;
    if (TimerHandler* handler = std::exchange(handler_, nullptr))
        handler->onRelease(TimerHandle(this), arg_);
    owner_->noteCancelled();
}

} // namespace OV
