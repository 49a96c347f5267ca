#pragma once

// One attempt of a log-on phase and the transports that carry it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "connection/login_request_protocol.h"
#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"
#include "network/channel.h"
#include "network/dtls_connection_opener.h"
#include "network/reply_message_handler.h"
#include "network/tcp_connection_opener.h"

namespace OV {

namespace Mercury {
class DeferredBundle;
class NetworkInterface;
class TCPChannel;
class UDPChannel;
} // namespace Mercury

class LoginHandler;
class LoginRequest;

// What a DTLS attempt trusts: mode 0 the certificates of the file named
// by the root certificate text, 1 the certificate texts given, 2 nothing
// checked (refused outside tests).
struct DtlsSettings {
    int32_t certificateMode = 2;
    std::vector<std::string> rootCertificates;
    int32_t verificationDepth = 0;
};

// How a log-on reaches its servers: 0 plain UDP, 1 TCP, 2 WebSocket over
// TCP, 3 DTLS; any other kind makes no transport.
class LoginRequestTransport : public ReferenceCountBase<> {
public:
    static SmartPointer<LoginRequestTransport> create(int32_t transport, const DtlsSettings& dtlsSettings);

    ~LoginRequestTransport() override = default;

    // Binds to a request and starts connecting.
    void init(LoginRequest& request);
    // Gives the request a channel to its target.
    virtual void createChannel() = 0;
    virtual void sendBundle(Mercury::DeferredBundle& bundle, bool onChannel) = 0;

protected:
    // Readies the transport for a request before it is bound.
    virtual void prepare(LoginRequest& /*request*/) {}
    // Ends in the request's onTransportConnect or onTransportFailed.
    virtual void doConnect() = 0;
    // The request is being detached while a connection is pending.
    virtual void cancelConnect() {}
    LoginRequest* request() const { return request_.get(); }

private:
    friend class LoginRequest;
    void detach();

    SmartPointer<LoginRequest> request_;
};

class UDPLoginRequestTransport : public LoginRequestTransport {
public:
    void createChannel() override;
    void sendBundle(Mercury::DeferredBundle& bundle, bool onChannel) override;

protected:
    // Marks the channel as one that does not send regularly and gives it
    // to the request.
    void adoptChannel(Mercury::UDPChannel& channel);

private:
    void doConnect() override;
};

// A DTLS session over UDP; everything travels on its channel. An attempt
// that cannot start a handshake fails at once: with
// REASON_BAD_CERTIFICATE when the certificate settings were refused, which
// ends the log-on.
class DtlsLoginRequestTransport final : public UDPLoginRequestTransport, public Mercury::DtlsConnectionOpenerListener {
public:
    explicit DtlsLoginRequestTransport(DtlsSettings settings) : settings_(std::move(settings)) {}
    ~DtlsLoginRequestTransport() override;

    void createChannel() override;
    void sendBundle(Mercury::DeferredBundle& bundle, bool onChannel) override;

private:
    void prepare(LoginRequest& request) override;
    void doConnect() override;
    void onConnectionOpened(Mercury::DtlsChannel& channel) override;
    void onConnectionFailed(Mercury::Reason reason) override;

    DtlsSettings settings_;
    std::unique_ptr<Mercury::DtlsConnectionOpener> opener_;
    bool settingsRefused_ = false;
};

// One TCP connection per attempt; the request goes once it is open.
class TCPLoginRequestTransport : public LoginRequestTransport,
                                 public Mercury::TCPConnectionOpenerListener,
                                 public Mercury::ChannelListener {
public:
    ~TCPLoginRequestTransport() override;

    void createChannel() override;
    void sendBundle(Mercury::DeferredBundle& bundle, bool onChannel) override;

protected:
    // The new channel, before anything is sent on it.
    virtual void onChannelCreated(Mercury::TCPChannel& /*channel*/) {}

private:
    void doConnect() override;
    void cancelConnect() override;
    void onConnectionOpened(Mercury::TCPConnectionOpener& opener, std::unique_ptr<Endpoint> endpoint) override;
    void onConnectionFailed(Mercury::TCPConnectionOpener& opener, Mercury::Reason reason) override;

    std::unique_ptr<Mercury::TCPConnectionOpener> opener_;
};

// TCP carrying WebSocket frames; the handshake names the server kind
// ("LoginApp" or "BaseApp") as its host.
class WebSocketsLoginRequestTransport final : public TCPLoginRequestTransport {
private:
    void onChannelCreated(Mercury::TCPChannel& channel) override;
};

class LoginRequest : public SafeReferenceCountBase<>,
                     public Mercury::ShutdownSafeReplyMessageHandler,
                     public Mercury::ChannelListener {
public:
    LoginRequest(LoginHandler& handler, SmartPointer<LoginRequestTransport> transport, LoginRequestProtocolPtr protocol,
                 uint32_t attempt, float timeout);
    ~LoginRequest() override;

    // Called once after construction; the protocol gives the interface.
    void acquireNetworkInterface();

    void onTransportConnect();
    void onTransportFailed(int32_t reason, const std::string& message);
    // Ends the attempt: cancels its connection and replies (each reply
    // still awaited reports a cancelled request to the handler), gives its
    // channel and interface back and leaves the handler.
    void finish();

    // Replies.
    void handleMessage(const Mercury::Address& source, Mercury::MessageHeader& header, BinaryIStream& data,
                       void* arg) override;
    void handleException(const Mercury::NubException& exception, void* arg) override;
    // Channel.
    void onChannelGone(Mercury::Channel& channel) override;

    // A re-send after a challenge counts from a new start.
    void restart(uint32_t attempt);
    float elapsed() const;
    float timeLeft() const { return timeout_ - elapsed(); }

    bool isFinished() const { return finished_; }
    uint32_t attempt() const { return attempt_; }
    LoginHandler* handler() const { return handler_.get(); }
    LoginRequestTransport* transport() const { return transport_.get(); }
    const LoginRequestProtocolPtr& protocol() const { return protocol_; }
    Mercury::NetworkInterface* networkInterface() const { return networkInterface_; }
    Mercury::Channel* channel() const { return channel_.get(); }
    void setChannel(Mercury::Channel* channel);
    // An interface the request made itself and owns until it hands it on.
    void adoptNetworkInterface(std::unique_ptr<Mercury::NetworkInterface> networkInterface);
    std::unique_ptr<Mercury::NetworkInterface> takeOwnedNetworkInterface();
    // Lets go of channel and interface without closing them: the session
    // takes them over.
    void handOverChannel();

private:
    void failWith(int32_t reason, const std::string& message);

    SmartPointer<LoginHandler> handler_;
    SmartPointer<LoginRequestTransport> transport_;
    LoginRequestProtocolPtr protocol_;
    bool finished_ = false;
    uint32_t attempt_;
    float timeout_;
    uint64_t startTime_;
    Mercury::NetworkInterface* networkInterface_ = nullptr;
    std::unique_ptr<Mercury::NetworkInterface> ownedInterface_;
    SmartPointer<Mercury::Channel> channel_;
};

using LoginRequestPtr = SmartPointer<LoginRequest>;

} // namespace OV
