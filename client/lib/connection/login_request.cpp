#include "connection/login_request.h"

#include "connection/login_handler.h"
#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "network/channel_map.h"
#include "network/deferred_bundle.h"
#include "network/dtls_channel.h"
#include "network/network_interface.h"
#include "network/nub_exception.h"
#include "network/packet_sender.h"
#include "network/reason.h"
#include "network/request_manager.h"
#include "network/tcp_channel.h"
#include "network/timestamp.h"
#include "network/udp_bundle.h"
#include "network/udp_channel.h"
#include "network/websocket_stream_filter.h"

namespace OV {
namespace {

constexpr const char* kCategory = "Other";

} // namespace

SmartPointer<LoginRequestTransport> LoginRequestTransport::create(int32_t transport, const DtlsSettings& dtlsSettings)
{
    switch (transport) {
    case 0:
        return SmartPointer<LoginRequestTransport>(new UDPLoginRequestTransport);
    case 1:
        return SmartPointer<LoginRequestTransport>(new TCPLoginRequestTransport);
    case 2:
        return SmartPointer<LoginRequestTransport>(new WebSocketsLoginRequestTransport);
    case 3:
        return SmartPointer<LoginRequestTransport>(new DtlsLoginRequestTransport(dtlsSettings));
    default:
        return {};
    }
}

void LoginRequestTransport::init(LoginRequest& request)
{
    prepare(request);
    detach();
    request_ = LoginRequestPtr(&request);
    doConnect();
}

void LoginRequestTransport::detach()
{
    if (request_) {
        cancelConnect();
        request_ = nullptr;
    }
}

void UDPLoginRequestTransport::doConnect()
{
    request()->onTransportConnect();
}

void UDPLoginRequestTransport::createChannel()
{
    LoginRequest& request = *this->request();
    if (request.channel() != nullptr) {
        OV_LOGF(Logging::Level::Info, kCategory,
                "UDPLoginRequestTransport::createChannel: A channel %s already exists, re-using\n",
                request.channel()->c_str());
        return;
    }
    adoptChannel(*new Mercury::UDPChannel(*request.networkInterface(),
                                          request.protocol()->serverAddress(*request.handler()),
                                          Mercury::UDPChannel::EXTERNAL));
}

void UDPLoginRequestTransport::adoptChannel(Mercury::UDPChannel& channel)
{
    channel.sendsRegularly(false);
    channel.peerSendsRegularly(false);
    request()->setChannel(&channel);
}

DtlsLoginRequestTransport::~DtlsLoginRequestTransport()
{
    opener_.reset();
}

void DtlsLoginRequestTransport::prepare(LoginRequest& request)
{
    const Mercury::Address target = request.protocol()->serverAddress(*request.handler());
    if (request.networkInterface()->channelMap().find(target) != nullptr)
        return;
    opener_ = std::make_unique<Mercury::DtlsConnectionOpener>(*request.networkInterface(), *this,
                                                              settings_.certificateMode, settings_.rootCertificates,
                                                              settings_.verificationDepth, request.timeLeft());
    const int status = opener_->initLocalAddress(Mercury::Address::ipv4(0, 0, 0, 0, 0));
    if (status != Mercury::SecureConnectionBase::READY) {
        OV_LOGF(Logging::Level::Warning, kCategory,
                "DtlsLoginRequestTransport::init: Failed to init DtlsConnectionOpener.");
        settingsRefused_ = status == Mercury::SecureConnectionBase::CONTEXT_FAILED;
        opener_.reset();
    }
}

// Without an opener nothing would ever end the attempt: it fails now.
void DtlsLoginRequestTransport::doConnect()
{
    LoginRequest& request = *this->request();
    if (opener_) {
        opener_->connect(request.protocol()->serverAddress(*request.handler()));
        return;
    }
    request.onTransportFailed(settingsRefused_ ? Mercury::REASON_BAD_CERTIFICATE : Mercury::REASON_GENERAL_NETWORK,
                              "Failed to make DTLS connection");
}

void DtlsLoginRequestTransport::onConnectionOpened(Mercury::DtlsChannel& channel)
{
    const LoginRequestPtr request(this->request());
    if (!request)
        return;
    adoptChannel(channel);
    request->onTransportConnect();
}

void DtlsLoginRequestTransport::onConnectionFailed(Mercury::Reason reason)
{
    const LoginRequestPtr request(this->request());
    if (request)
        request->onTransportFailed(reason, "Failed to make DTLS connection");
}

void DtlsLoginRequestTransport::createChannel()
{
    LoginRequest& request = *this->request();
    if (request.channel() != nullptr) {
        OV_LOGF(Logging::Level::Info, kCategory,
                "DtlsLoginRequestTransport::createChannel: A channel %s already exists, re-using\n",
                request.channel()->c_str());
        return;
    }
    const Mercury::Address target = request.protocol()->serverAddress(*request.handler());
    if (Mercury::UDPChannel* channel = request.networkInterface()->channelMap().find(target))
        adoptChannel(*channel);
}

void DtlsLoginRequestTransport::sendBundle(Mercury::DeferredBundle& bundle, bool)
{
    UDPLoginRequestTransport::sendBundle(bundle, true);
}

void UDPLoginRequestTransport::sendBundle(Mercury::DeferredBundle& bundle, bool onChannel)
{
    LoginRequest& request = *this->request();
    if (onChannel) {
        if (request.channel() == nullptr)
            createChannel();
        const SmartPointer<Mercury::Channel> channel(request.channel());
        bundle.replayInto(channel->bundle());
        channel->send(&channel->bundle());
        return;
    }
    Mercury::NetworkInterface& networkInterface = *request.networkInterface();
    Mercury::UDPBundle onceOff(0, nullptr, bundle.packetSize());
    bundle.replayInto(onceOff);
    networkInterface.packetSender().send(request.protocol()->serverAddress(*request.handler()), onceOff, nullptr);
}

TCPLoginRequestTransport::~TCPLoginRequestTransport()
{
    opener_.reset();
}

void TCPLoginRequestTransport::doConnect()
{
    LoginRequest& request = *this->request();
    const Mercury::Address target = request.protocol()->serverAddress(*request.handler());
    if (opener_) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "TCPLoginRequestTransport::doConnect: Attempt #%u to %s %s: TCP connection already pending "
                "establishment\n",
                request.attempt(), request.protocol()->name(), target.c_str());
        return;
    }
    // A failure found while starting is reported from inside the
    // constructor; the request may be finished by then.
    const LoginRequestPtr keepAlive(&request);
    auto opener = std::make_unique<Mercury::TCPConnectionOpener>(*this, request.networkInterface()->dispatcher(),
                                                                 target, request.timeLeft());
    if (this->request() == &request && !request.isFinished() && request.channel() == nullptr)
        opener_ = std::move(opener);
}

void TCPLoginRequestTransport::cancelConnect()
{
    opener_.reset();
}

void TCPLoginRequestTransport::onConnectionOpened(Mercury::TCPConnectionOpener&, std::unique_ptr<Endpoint> endpoint)
{
    const LoginRequestPtr request(this->request());
    if (!request)
        return;
    auto* channel = new Mercury::TCPChannel(*request->networkInterface(), std::move(endpoint));
    request->setChannel(channel);
    onChannelCreated(*channel);
    opener_.reset();
    request->onTransportConnect();
}

void TCPLoginRequestTransport::onConnectionFailed(Mercury::TCPConnectionOpener&, Mercury::Reason reason)
{
    const LoginRequestPtr request(this->request());
    if (request)
        request->onTransportFailed(reason, "Failed to make TCP connection");
}

void TCPLoginRequestTransport::createChannel()
{
    LoginRequest& request = *this->request();
    CRITICAL_MSG(
        "TCPLoginRequestTransport::createChannel: Attempt #%u to %s %s: Unexpectedly called; existing "
        "channel is %s\n",
        request.attempt(), request.protocol()->name(), request.protocol()->serverAddress(*request.handler()).c_str(),
        request.channel() != nullptr ? request.channel()->c_str() : "(none)");
}

void TCPLoginRequestTransport::sendBundle(Mercury::DeferredBundle& bundle, bool)
{
    const SmartPointer<Mercury::Channel> channel(request()->channel());
    bundle.replayInto(channel->bundle());
    channel->send(&channel->bundle());
}

void WebSocketsLoginRequestTransport::onChannelCreated(Mercury::TCPChannel& channel)
{
    SmartPointer<Mercury::NetworkStream> adaptor(new Mercury::TCPChannelStreamAdaptor(channel));
    SmartPointer<Mercury::StreamFilter> filter(new Mercury::WebSocketStreamFilter(
        adaptor, channel.networkInterface().dispatcher(), request()->protocol()->name(), ""));
    channel.installFilter(filter);
}

LoginRequest::LoginRequest(LoginHandler& handler, SmartPointer<LoginRequestTransport> transport,
                           LoginRequestProtocolPtr protocol, uint32_t attempt, float timeout)
    : handler_(&handler), transport_(std::move(transport)), protocol_(std::move(protocol)), attempt_(attempt),
      timeout_(timeout), startTime_(Mercury::EventTimeStampProvider::getEventTimestamp())
{
}

LoginRequest::~LoginRequest()
{
    if (!finished_) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "LoginRequest::~LoginRequest: Not finished before destructor called, finishing now\n");
        finish();
    }
}

void LoginRequest::acquireNetworkInterface()
{
    networkInterface_ = protocol_->acquireNetworkInterface(*this);
}

void LoginRequest::restart(uint32_t attempt)
{
    attempt_ = attempt;
    startTime_ = Mercury::EventTimeStampProvider::getEventTimestamp();
}

float LoginRequest::elapsed() const
{
    const uint64_t now = Mercury::EventTimeStampProvider::getEventTimestamp();
    return static_cast<float>(static_cast<double>(now - startTime_) * Mercury::secondsPerStamp());
}

void LoginRequest::onTransportConnect()
{
    const LoginRequestPtr keepAlive(this);
    const float left = timeLeft();
    OV_LOGF(Logging::Level::Info, kCategory,
            "LoginRequest::onTransportConnect: Attempt #%u to %s %s;  took %.01fs, time left = %.01fs\n", attempt_,
            protocol_->name(), protocol_->serverAddress(*handler_).c_str(), elapsed(), left);
    if (left > 0.0f)
        protocol_->sendRequest(*transport_, *this, left);
    else
        failWith(Mercury::REASON_TIMER_EXPIRED, "Request timed out");
}

void LoginRequest::onTransportFailed(int32_t reason, const std::string& message)
{
    OV_LOGF(Logging::Level::Info, kCategory, "LoginRequest::onTransportFailed: Attempt #%u: %s \"%s\" (after %.01fs)\n",
            attempt_, Mercury::reasonToString(reason), message.c_str(), elapsed());
    failWith(reason, message);
}

void LoginRequest::failWith(int32_t reason, const std::string& message)
{
    const LoginRequestPtr keepAlive(this);
    const SmartPointer<LoginHandler> handler = handler_;
    finish();
    if (handler)
        handler->onRequestFailed(*this, reason, message);
}

void LoginRequest::handleMessage(const Mercury::Address& source, Mercury::MessageHeader&, BinaryIStream& data, void*)
{
    const LoginRequestPtr keepAlive(this);
    OV_LOGF(Logging::Level::Info, kCategory,
            "LoginRequest::handleMessage: Attempt #%u: Received reply from %s (after %.01fs)\n", attempt_,
            source.c_str(), elapsed());
    if (finished_ || !protocol_) {
        data.finish();
        return;
    }
    // Only the server asked may answer: a once-off request's reply is
    // matched by its id alone.
    const Mercury::Address expected = protocol_->serverAddress(*handler_);
    if (source != expected) {
        OV_LOGF(Logging::Level::Warning, kCategory,
                "LoginRequest::handleMessage: Attempt #%u: Reply from %s, not from %s %s; dropped\n", attempt_,
                source.c_str(), protocol_->name(), expected.c_str());
        data.finish();
        failWith(Mercury::REASON_CORRUPTED_PACKET, "Reply from unexpected address");
        return;
    }
    const LoginRequestProtocolPtr protocol = protocol_;
    protocol->onReply(*this, data);
}

void LoginRequest::handleException(const Mercury::NubException& exception, void*)
{
    const LoginRequestPtr keepAlive(this);
    OV_LOGF(Logging::Level::Info, kCategory,
            "LoginRequest::handleException: Attempt #%u: %s: %s (time since start = %.01fs)\n", attempt_,
            channel_ ? channel_->c_str() : "(no channel)", Mercury::reasonToString(exception.reason), elapsed());
    if (!protocol_ || !handler_) {
        finish();
        return;
    }
    const bool cancelled =
        exception.reason == Mercury::REASON_CANCELLED || exception.reason == Mercury::REASON_SHUTTING_DOWN;
    const std::string message = std::string(cancelled ? "Cancelled request to " : "Failed to send request to ") +
                                protocol_->name() + " " + protocol_->serverAddress(*handler_).c_str();
    failWith(exception.reason, message);
}

void LoginRequest::onChannelGone(Mercury::Channel& channel)
{
    OV_LOGF(Logging::Level::Info, kCategory,
            "LoginRequest::onChannelGone: Attempt #%u: %s (time since start = %.01fs)\n", attempt_, channel.c_str(),
            elapsed());
    failWith(Mercury::REASON_CHANNEL_LOST, "Channel was lost");
}

void LoginRequest::setChannel(Mercury::Channel* channel)
{
    if (channel_)
        channel_->setListener(nullptr);
    channel_ = SmartPointer<Mercury::Channel>(channel);
    if (channel_)
        channel_->setListener(this);
}

void LoginRequest::adoptNetworkInterface(std::unique_ptr<Mercury::NetworkInterface> networkInterface)
{
    ownedInterface_ = std::move(networkInterface);
}

std::unique_ptr<Mercury::NetworkInterface> LoginRequest::takeOwnedNetworkInterface()
{
    return std::move(ownedInterface_);
}

void LoginRequest::handOverChannel()
{
    if (networkInterface_ != nullptr)
        networkInterface_->packetReceiver().setNoSuchPortHandler(nullptr);
    if (channel_) {
        channel_->setListener(nullptr);
        channel_ = nullptr;
    }
    networkInterface_ = nullptr;
}

void LoginRequest::finish()
{
    if (finished_) {
        if (!handler_)
            OV_LOGF(Logging::Level::Info, kCategory, "LoginRequest::finish: Already finished: Attempt #%u\n", attempt_);
        return;
    }
    finished_ = true;
    const LoginRequestPtr keepAlive(this);
    if (transport_) {
        transport_->detach();
        transport_ = nullptr;
    }
    if (handler_)
        handler_->removeChildRequest(*this);
    if (channel_) {
        const SmartPointer<Mercury::Channel> channel = std::move(channel_);
        channel->setListener(nullptr);
        channel->destroy();
        if (!channel->isDestroyed())
            channel->Mercury::Channel::destroy();
    }
    if (networkInterface_ != nullptr) {
        Mercury::NetworkInterface* networkInterface = std::exchange(networkInterface_, nullptr);
        // An interface being taken apart has told its requests already.
        if (Mercury::RequestManager* requestManager = networkInterface->requestManagerIfAny())
            requestManager->cancelRequestsFor(this, Mercury::REASON_CANCELLED);
        if (protocol_)
            protocol_->releaseNetworkInterface(*this, *networkInterface);
    }
    protocol_ = nullptr;
    handler_ = nullptr;
}

} // namespace OV
