#include "network/event_dispatcher.h"

#include <algorithm>

#include "cstdmf/log.h"
#include "network/error_reporter.h"
#include "network/event_poller.h"
#include "network/timestamp.h"

namespace OV::Mercury {

EventDispatcher::EventDispatcher()
    : frequentTasks_(std::make_unique<FrequentTasks>()), poller_(EventPoller::createPoller()),
      errorReporter_(std::make_unique<ErrorReporter>(*this))
{
}

EventDispatcher::~EventDispatcher()
{
    if (coupling_) {
        OV_LOGF(Logging::Level::Info, nullptr,
                "EventDispatcher::~EventDispatcher: Still coupled to parent dispatcher\n");
        coupling_.reset();
    }
    errorReporter_.reset();
    poller_.reset();
    // The task list tells a pass still running it that it is gone.
    frequentTasks_.reset();
    if (!timeQueue_.empty()) {
        OV_LOGF(Logging::Level::Debug, nullptr, "EventDispatcher()::~EventDispatcher: Num timers = %d\n",
                static_cast<int>(timeQueue_.size()));
        timeQueue_.clear(false);
    }
}

int EventDispatcher::runOnce(bool)
{
    breakRequested_ = false;
    frequentTasks_->process();
    if (breakRequested_)
        return 0;
    timersFired_ += static_cast<uint32_t>(timeQueue_.process(EventTimeStampProvider::getEventTimestamp()));
    if (breakRequested_)
        return 0;
    return poller_->processPendingEvents(0.0);
}

TimerHandle EventDispatcher::addTimerCommon(int64_t intervalMicros, TimerHandler* handler, void* arg, bool repeat,
                                            const char* name)
{
    if (intervalMicros <= 0)
        return TimerHandle();
    const auto interval = static_cast<uint64_t>(static_cast<double>(intervalMicros) * stampsPerMicrosecond());
    return timeQueue_.add(EventTimeStampProvider::getEventTimestamp() + interval, repeat ? interval : 0, handler, arg,
                          name);
}

void EventDispatcher::attachChild(EventDispatcher* child)
{
    child->coupling_ = std::make_unique<DispatcherCoupling>(*this, *child);
    const int fd = child->poller().descriptor();
    if (fd != -1) {
        poller_->registerForRead(fd, &child->poller(), "EventDispatcher");
        poller_->registerForWrite(fd, &child->poller(), "EventDispatcher");
    }
    children_.push_back(child);
}

void EventDispatcher::detachChild(EventDispatcher* child)
{
    const int fd = child->poller().descriptor();
    if (fd != -1) {
        poller_->deregisterForRead(fd);
        poller_->deregisterForWrite(fd);
    }
    child->coupling_.reset();
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

bool EventDispatcher::deregisterForRead(int fd)
{
    return poller_->deregisterForRead(fd);
}

bool EventDispatcher::deregisterForWrite(int fd)
{
    return poller_->deregisterForWrite(fd);
}

DispatcherCoupling::DispatcherCoupling(EventDispatcher& parent, EventDispatcher& child)
    : FrequentTask("DispatcherCoupling"), parent_(parent), child_(child)
{
    parent_.registerFrequentTask(this);
}

DispatcherCoupling::~DispatcherCoupling()
{
    parent_.unregisterFrequentTask(this);
}

} // namespace OV::Mercury
