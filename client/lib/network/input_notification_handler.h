#pragma once

namespace OV::Mercury {

// Told by a poller when its socket can be read (or, for a write
// registration, written) or reports an error.
class InputNotificationHandler {
public:
    virtual ~InputNotificationHandler() = default;
    virtual int handleInputNotification(int fd) = 0;
    // True when the error was dealt with; false has the poller go on to
    // handleInputNotification.
    virtual bool handleErrorNotification(int /*fd*/) { return false; }
    virtual bool isReady() const { return true; }
};

} // namespace OV::Mercury
