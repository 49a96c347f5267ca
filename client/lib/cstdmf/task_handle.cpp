#include "cstdmf/task_handle.h"

#include <sched.h>

#include "cstdmf/task_queue.h"
#include "cstdmf/task_system.h"

namespace Concurrency {

TaskHandle::TaskHandle(const TaskHandle& other) : queue_(other.queue_), task_(other.task_), done_(other.done_) {}

TaskHandle& TaskHandle::operator=(const TaskHandle& other)
{
    queue_ = other.queue_;
    task_ = other.task_;
    done_ = other.done_;
    return *this;
}

TaskQueue* TaskHandle::queue() const
{
    if (const uint8_t* index = std::get_if<uint8_t>(&queue_))
        return *index < kQueueCount ? taskQueues[*index] : nullptr;
    return std::get<TaskQueue*>(queue_);
}

bool TaskHandle::wait(uint32_t timeoutMs)
{
    for (uint32_t budget = 256; lock_.exchange(1, std::memory_order_acquire) == 1;) {
        if (--budget == 0) {
            sched_yield();
            budget = 256;
        }
    }

    bool result = true;
    if (task_) {
        TaskQueue* owner = queue();
        result = owner && task_->event.wait(timeoutMs) == WinSync::WaitResult::Signalled;
        if (result) {
            owner->moveTaskIntoPool(task_);
            task_ = nullptr;
        }
    }
    done_ = result;

    lock_.exchange(0, std::memory_order_release);
    return result;
}

} // namespace Concurrency
