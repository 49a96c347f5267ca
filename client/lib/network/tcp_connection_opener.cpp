#include "network/tcp_connection_opener.h"

#include "cstdmf/log.h"
#include "network/event_dispatcher.h"
#include "network/event_poller.h"
#include "winsock/socket_errors.h"

namespace OV::Mercury {

TCPConnectionOpener::TCPConnectionOpener(TCPConnectionOpenerListener& listener, EventDispatcher& dispatcher,
                                         const Address& remoteAddress, float timeoutSeconds)
    : listener_(listener), dispatcher_(dispatcher), endpoint_(std::make_unique<Endpoint>()),
      remoteAddress_(remoteAddress)
{
    init(timeoutSeconds);
}

TCPConnectionOpener::~TCPConnectionOpener()
{
    withdraw();
    endpoint_.reset();
}

void TCPConnectionOpener::withdraw()
{
    if (isRegistered_ && endpoint_) {
        dispatcher_.poller().deregisterForWrite(endpoint_->fileno());
        isRegistered_ = false;
    }
    timerHandle_.cancel();
}

void TCPConnectionOpener::init(float timeoutSeconds)
{
    OV_LOGF(Logging::Level::Trace, nullptr, "TCPConnectionOpener::init: Opening connection to %s\n",
            remoteAddress_.c_str());
    endpoint_->socket(SOCK_STREAM, remoteAddress_.type());
    endpoint_->setNonBlocking();
    endpoint_->setNoDelay();
    if (endpoint_->connect(remoteAddress_) == 0) {
        handleConnected();
        return;
    }
    const int error = Winsock::lastSocketError();
    if (error == Winsock::WSAEWOULDBLOCK || error == Winsock::WSAEINPROGRESS) {
        dispatcher_.poller().registerForWrite(endpoint_->fileno(), this, "TCPConnectionOpener");
        isRegistered_ = true;
        const auto micros = static_cast<int64_t>(timeoutSeconds * 1000000.0f);
        timerHandle_ = dispatcher_.addOnceOffTimer(micros, this, nullptr, "UnnamedTimer");
        return;
    }
    OV_LOGF(Logging::Level::Error, nullptr,
            "TCPConnectionOpener::TCPConnectionOpener: Call to connect( fd:%d, addr:%s ) failed with %s\n",
            endpoint_->fileno(), remoteAddress_.c_str(), Winsock::socketErrorText(error));
    listener_.onConnectionFailed(*this, REASON_GENERAL_NETWORK);
}

void TCPConnectionOpener::handleConnected()
{
    std::unique_ptr<Endpoint> endpoint = std::move(endpoint_);
    OV_LOGF(Logging::Level::Info, nullptr, "TCPConnectionOpener::handleInputNotification: Connected to %s\n",
            endpoint->getRemoteAddress().c_str());
    listener_.onConnectionOpened(*this, std::move(endpoint));
}

int TCPConnectionOpener::handleInputNotification(int)
{
    withdraw();
    int error = 0;
    if (endpoint_->socketError(error) != 0) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "TCPConnectionOpener::handleInputNotification( %s ): Failed to get SO_ERROR from socket: %s\n",
                remoteAddress_.c_str(), Winsock::socketErrorText(Winsock::lastSocketError()));
        listener_.onConnectionFailed(*this, REASON_GENERAL_NETWORK);
        return 0;
    }
    if (error == 0)
        handleConnected();
    else
        handleSocketError(error);
    return 0;
}

bool TCPConnectionOpener::handleErrorNotification(int)
{
    withdraw();
    int error = 0;
    if (endpoint_->socketError(error) != 0) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "TCPConnectionOpener::handleErrorNotification( %s ): Failed to get SO_ERROR from socket: %s\n",
                remoteAddress_.c_str(), Winsock::socketErrorText(Winsock::lastSocketError()));
        listener_.onConnectionFailed(*this, REASON_GENERAL_NETWORK);
    } else if (error == 0) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "TCPConnectionOpener::handleSocketError( %s ): Got error notification, but no socket error\n",
                remoteAddress_.c_str());
        listener_.onConnectionFailed(*this, REASON_GENERAL_NETWORK);
    } else {
        handleSocketError(error);
    }
    return true;
}

void TCPConnectionOpener::handleSocketError(int error)
{
    OV_LOGF(Logging::Level::Error, nullptr, "TCPConnectionOpener::handleSocketError: Connection failed to %s: %s\n",
            remoteAddress_.c_str(), Winsock::socketErrorText(error));
    withdraw();
    endpoint_.reset();
    Reason reason = REASON_GENERAL_NETWORK;
    if (error == Winsock::WSAECONNREFUSED || error == Winsock::WSAENETDOWN)
        reason = REASON_NO_SUCH_PORT;
    else if (error == Winsock::WSAETIMEDOUT)
        reason = REASON_TIMER_EXPIRED;
    listener_.onConnectionFailed(*this, reason);
}

void TCPConnectionOpener::handleTimeout(TimerHandle, void*)
{
    timerHandle_ = TimerHandle();
    withdraw();
    endpoint_.reset();
    listener_.onConnectionFailed(*this, REASON_TIMER_EXPIRED);
}

} // namespace OV::Mercury
