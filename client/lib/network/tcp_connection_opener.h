#pragma once

#include <memory>

#include "cstdmf/timer_handle.h"
#include "network/address.h"
#include "network/endpoint.h"
#include "network/input_notification_handler.h"
#include "network/reason.h"

namespace OV::Mercury {

class EventDispatcher;
class TCPConnectionOpener;

// Hears the one outcome of a connection attempt. Either call may destroy
// the opener.
class TCPConnectionOpenerListener {
public:
    virtual ~TCPConnectionOpenerListener() = default;
    // The endpoint now belongs to the listener.
    virtual void onConnectionOpened(TCPConnectionOpener& opener, std::unique_ptr<Endpoint> endpoint) = 0;
    // REASON_TIMER_EXPIRED, REASON_NO_SUCH_PORT or REASON_GENERAL_NETWORK.
    virtual void onConnectionFailed(TCPConnectionOpener& opener, Reason reason) = 0;
};

// Opens one outgoing TCP connection without blocking and reports the
// outcome to its listener. It never deletes itself; destroying it while it
// still connects withdraws its registration and its timer, and no call
// follows.
class TCPConnectionOpener final : public InputNotificationHandler, public TimerHandler {
public:
    // Starts at once; a failure found while starting is reported before the
    // constructor returns.
    TCPConnectionOpener(TCPConnectionOpenerListener& listener, EventDispatcher& dispatcher,
                        const Address& remoteAddress, float timeoutSeconds);
    TCPConnectionOpener(const TCPConnectionOpener&) = delete;
    TCPConnectionOpener& operator=(const TCPConnectionOpener&) = delete;
    ~TCPConnectionOpener() override;

    const Address& remoteAddress() const { return remoteAddress_; }

private:
    void init(float timeoutSeconds);
    int handleInputNotification(int fd) override;
    bool handleErrorNotification(int fd) override;
    void handleTimeout(TimerHandle handle, void* arg) override;
    void handleConnected();
    void handleSocketError(int error);
    void withdraw();

    TCPConnectionOpenerListener& listener_;
    EventDispatcher& dispatcher_;
    std::unique_ptr<Endpoint> endpoint_;
    Address remoteAddress_;
    TimerHandle timerHandle_;
    bool isRegistered_ = false;
};

} // namespace OV::Mercury
