#include "cstdmf/timer_handle.h"

#include <utility>

void TimerHandle::cancel()
{
    SmartPointer<OV::TimeQueueNode> node = std::move(node_);
    if (!node || node->state == OV::TimeQueueNode::kCancelled)
        return;

    node->state = OV::TimeQueueNode::kCancelled;
    if (OV::TimerHandler* handler = node->handler) {
        --handler->numTimesRegistered;
        handler->onRelease(TimerHandle(node.get()), node->userArg);
        node->handler = nullptr;
    }
    node->owner->onCancel();
}

namespace OV {

void TimerHandler::onRelease(TimerHandle, void*) {}

} // namespace OV
