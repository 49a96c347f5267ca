#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "network/input_notification_handler.h"

namespace OV::Mercury {

// One registration of a socket with a poller.
class InputHandlerEntry {
public:
    InputHandlerEntry(InputNotificationHandler* handler, const char* name) : handler_(handler), name_(name) {}

    int handleInputNotification(int fd);
    bool handleErrorNotification(int fd);

    InputNotificationHandler* handler() const { return handler_; }
    const std::string& name() const { return name_; }
    uint32_t inputTriggers() const { return inputTriggers_; }
    uint32_t errorTriggers() const { return errorTriggers_; }

private:
    InputNotificationHandler* handler_;
    std::string name_;
    uint32_t inputTriggers_ = 0;
    uint32_t errorTriggers_ = 0;
};

// Watches the sockets of one dispatcher and calls their handlers.
class EventPoller : public InputNotificationHandler {
public:
    static std::unique_ptr<EventPoller> createPoller();

    ~EventPoller() override = default;

    bool registerForRead(int fd, InputNotificationHandler* handler, const char* name);
    bool registerForWrite(int fd, InputNotificationHandler* handler, const char* name);
    bool deregisterForRead(int fd);
    bool deregisterForWrite(int fd);

    // A parent dispatcher's poller calls this when this poller's own
    // descriptor is ready.
    int handleInputNotification(int fd) override;
    bool isReady() const override;

    // Waits at most maxWait seconds (not negative) and dispatches what is
    // ready; -1 when the wait itself failed.
    virtual int processPendingEvents(double maxWait) = 0;
    virtual int descriptor() const { return -1; }

protected:
    using Registrations = std::map<int, InputHandlerEntry>;

    virtual bool addReadDescriptor(int fd) = 0;
    virtual bool addWriteDescriptor(int fd) = 0;
    virtual bool removeReadDescriptor(int fd) = 0;
    virtual bool removeWriteDescriptor(int fd) = 0;

    Registrations& readRegistrations() { return read_; }
    Registrations& writeRegistrations() { return write_; }

private:
    Registrations read_;
    Registrations write_;
};

} // namespace OV::Mercury
