#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "network/frequent_task.h"
#include "network/time_queue.h"

namespace OV::Mercury {

class DispatcherCoupling;
class ErrorReporter;
class EventPoller;

// Drives the transport: each pass runs the frequent tasks, fires the timers
// that are due and polls the sockets once without waiting. A child
// dispatcher runs inside its parent's pass.
class EventDispatcher {
public:
    EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    ~EventDispatcher();

    // One pass; the poller's result, or 0 when the pass was broken off.
    int runOnce(bool unused = false);
    void requestBreak() { breakRequested_ = true; }

    // A timer of intervalMicros; a null handle for an interval of 0 or less.
    TimerHandle addTimerCommon(int64_t intervalMicros, TimerHandler* handler, void* arg, bool repeat, const char* name);
    TimerHandle addTimer(int64_t intervalMicros, TimerHandler* handler, void* arg, const char* name)
    {
        return addTimerCommon(intervalMicros, handler, arg, true, name);
    }
    TimerHandle addOnceOffTimer(int64_t intervalMicros, TimerHandler* handler, void* arg, const char* name)
    {
        return addTimerCommon(intervalMicros, handler, arg, false, name);
    }

    void registerFrequentTask(FrequentTask* task) { frequentTasks_->add(task); }
    void unregisterFrequentTask(FrequentTask* task)
    {
        if (frequentTasks_)
            frequentTasks_->remove(task);
    }

    // Runs child's passes inside this dispatcher's passes.
    void attachChild(EventDispatcher* child);
    void detachChild(EventDispatcher* child);

    EventPoller& poller() { return *poller_; }
    ErrorReporter& errorReporter() { return *errorReporter_; }
    TimeQueue& timers() { return timeQueue_; }
    bool deregisterForRead(int fd);
    bool deregisterForWrite(int fd);

    uint32_t timersFired() const { return timersFired_; }
    bool isCoupled() const { return coupling_ != nullptr; }

private:
    bool breakRequested_ = false;
    TimeQueue timeQueue_;
    std::unique_ptr<FrequentTasks> frequentTasks_;
    uint32_t timersFired_ = 0;
    std::unique_ptr<DispatcherCoupling> coupling_;
    std::vector<EventDispatcher*> children_;
    std::unique_ptr<EventPoller> poller_;
    std::unique_ptr<ErrorReporter> errorReporter_;
};

// The frequent task through which a parent runs a child's passes.
class DispatcherCoupling final : public FrequentTask {
public:
    DispatcherCoupling(EventDispatcher& parent, EventDispatcher& child);
    ~DispatcherCoupling() override;
    void doTask() override { child_.runOnce(); }

private:
    EventDispatcher& parent_;
    EventDispatcher& child_;
};

} // namespace OV::Mercury
