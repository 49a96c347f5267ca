#include "network/event_poller.h"

#include "cstdmf/log.h"
#include "network/select_poller.h"

namespace OV::Mercury {

namespace {

// A runaway descriptor shows in the log without flooding it.
constexpr uint32_t kTriggerLogInterval = 100000;

} // namespace

int InputHandlerEntry::handleInputNotification(int fd)
{
    if (++inputTriggers_ % kTriggerLogInterval == 0)
        OV_LOGF(Logging::Level::Trace, nullptr,
                "InputHandlerEntry::handleInputNotification: The fd %d (%s) has triggered %d times\n", fd,
                name_.c_str(), static_cast<int>(inputTriggers_));
    return handler_->handleInputNotification(fd);
}

bool InputHandlerEntry::handleErrorNotification(int fd)
{
    if (++errorTriggers_ % kTriggerLogInterval == 0)
        OV_LOGF(Logging::Level::Trace, nullptr,
                "InputHandlerEntry::handleErrorNotification: The fd %d (%s) has triggered %d times\n", fd,
                name_.c_str(), static_cast<int>(errorTriggers_));
    return handler_->handleErrorNotification(fd);
}

std::unique_ptr<EventPoller> EventPoller::createPoller()
{
    return std::make_unique<SelectPoller>();
}

bool EventPoller::registerForRead(int fd, InputNotificationHandler* handler, const char* name)
{
    if (read_.count(fd) != 0) {
        OV_LOGF(Logging::Level::Error, nullptr, "EventPoller::registerForRead: File descriptor already registered %d\n",
                fd);
        return false;
    }
    if (!addReadDescriptor(fd))
        return false;
    read_.emplace(fd, InputHandlerEntry(handler, name));
    return true;
}

bool EventPoller::registerForWrite(int fd, InputNotificationHandler* handler, const char* name)
{
    if (write_.count(fd) != 0) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "EventPoller::registerForWrite: File descriptor already registered %d\n", fd);
        return false;
    }
    if (!addWriteDescriptor(fd))
        return false;
    write_.emplace(fd, InputHandlerEntry(handler, name));
    return true;
}

bool EventPoller::deregisterForRead(int fd)
{
    if (read_.erase(fd) != 0)
        return removeReadDescriptor(fd);
    OV_LOGF(Logging::Level::Error, nullptr, "EventPoller::deregisterForRead: File descriptor not found %d\n", fd);
    return false;
}

bool EventPoller::deregisterForWrite(int fd)
{
    if (write_.erase(fd) != 0)
        return removeWriteDescriptor(fd);
    OV_LOGF(Logging::Level::Error, nullptr, "EventPoller::deregisterForWrite: File descriptor not found %d\n", fd);
    return false;
}

int EventPoller::handleInputNotification(int)
{
    processPendingEvents(0.0);
    return 0;
}

bool EventPoller::isReady() const
{
    for (const auto& [fd, entry] : read_)
        if (!entry.handler()->isReady())
            return false;
    for (const auto& [fd, entry] : write_)
        if (!entry.handler()->isReady())
            return false;
    return true;
}

} // namespace OV::Mercury
