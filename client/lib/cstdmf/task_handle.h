#pragma once

#include <atomic>
#include <cstdint>
#include <variant>

#include "winsync/event.h"

namespace Concurrency {

class TaskQueue;
struct Task;

// The scheduler's view of a waitable task. A wait that sees the task
// complete returns it to its queue's pool; every later wait is true at once.
// Concurrent waits on one handle take turns.
class TaskHandle {
public:
    TaskHandle() = default;
    // A queue of the process table, by index.
    TaskHandle(uint8_t queueIndex, Task* task) : queue_(queueIndex), task_(task) {}
    TaskHandle(TaskQueue* queue, Task* task) : queue_(queue), task_(task) {}
    TaskHandle(const TaskHandle& other);
    TaskHandle& operator=(const TaskHandle& other);

    // True once the task has completed (or when the handle holds none);
    // false on time-out, with the task still held.
    bool wait(uint32_t timeoutMs = WinSync::kInfinite);

    bool done() const { return done_; }
    Task* task() const { return task_; }

private:
    TaskQueue* queue() const;

    std::variant<uint8_t, TaskQueue*> queue_{uint8_t(0)};
    Task* task_ = nullptr;
    std::atomic<uint32_t> lock_{0};
    bool done_ = false;
};

} // namespace Concurrency
