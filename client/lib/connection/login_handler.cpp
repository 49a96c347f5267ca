#include "connection/login_handler.h"

#include "connection/login_request.h"
#include "connection/server_connection.h"
#include "cstdmf/log.h"
#include "network/dns64_helper.h"
#include "network/network_interface.h"
#include "network/reason.h"
#include "network/timestamp.h"

namespace OV {
namespace {

constexpr const char* kCategory = "Other";

const char* addressTypeName(Mercury::AddressType type)
{
    switch (type) {
    case Mercury::NONE:
        return "NONE";
    case Mercury::IPV4:
        return "IPv4";
    case Mercury::IPV6:
        return "IPv6";
    default:
        return "Unknown";
    }
}

// An address with a non-zero IP.
bool hasIP(const Mercury::Address& address)
{
    if (address.type() == Mercury::IPV4)
        return address.ipv4AddressBytes() != 0;
    if (address.type() == Mercury::IPV6) {
        const uint8_t* bytes = address.ipv6AddressBytes();
        for (int i = 0; i < 16; ++i)
            if (bytes[i] != 0)
                return true;
    }
    return false;
}

Mercury::Address ipv4Address(uint32_t networkOrderIP, uint16_t networkOrderPort, uint16_t salt)
{
    const auto* ip = reinterpret_cast<const uint8_t*>(&networkOrderIP);
    Mercury::Address address = Mercury::Address::ipv4(ip[0], ip[1], ip[2], ip[3], 0);
    address.setPort(networkOrderPort);
    address.setTag(salt);
    return address;
}

} // namespace

LoginHandler::LoginHandler(ServerConnection& connection, bool isBaseAppSwitch, LogOnStatus status)
    : connection_(connection), status_(status), isDone_(status != LogOnStatus::NOT_SET),
      isBaseAppSwitch_(isBaseAppSwitch)
{
}

LoginHandler::~LoginHandler()
{
    if (!isDone_) {
        OV_LOGF(Logging::Level::Warning, kCategory,
                "LoginHandler::~LoginHandler: Destroying unfinished login (%zu child requests)\n",
                childRequests_.size());
        finish();
    }
}

Mercury::Address LoginHandler::currentLoginAppAddress() const
{
    if (addressIndex_ < 0 || loginAppAddresses_.empty())
        return Mercury::Address::NONE;
    return loginAppAddresses_[std::min<size_t>(static_cast<size_t>(addressIndex_), loginAppAddresses_.size() - 1)];
}

void LoginHandler::startWithLoginApps(std::vector<Mercury::Address> addresses, int32_t transport,
                                      SmartPointer<LogOnParams> params)
{
    transport_ = transport;
    protocol_ = LoginRequestProtocolPtr(new LoginAppLoginRequestProtocol(connection_.params()));
    loginAppAddresses_ = std::move(addresses);
    baseAppAddress_ = Mercury::Address::NONE;
    params_ = std::move(params);
    attemptsSent_ = 0;
    addressIndex_ = -1;
    start();
}

void LoginHandler::start()
{
    if (isDone_) {
        OV_LOGF(Logging::Level::Error, kCategory, "LoginHandler::start: This handler has already been completed\n");
        return;
    }
    if (loginAppAddresses_.empty()) {
        OV_LOGF(Logging::Level::Error, kCategory, "LoginHandler::start: no addresses for LoginApp were supplied.\n");
        return;
    }
    if (protocol_->numAttempts() == 0) {
        OV_LOGF(Logging::Level::Error, kCategory, "LoginHandler::start: Protocol to LoginApp specified no attempts\n");
        protocol_->onAttemptsExhausted(*this, connectionRefused_);
        return;
    }
    tryNextAddress();
}

bool LoginHandler::tryNextAddress()
{
    ++addressIndex_;
    if (addressIndex_ >= static_cast<int32_t>(loginAppAddresses_.size()))
        return false;
    const Mercury::Address& next = loginAppAddresses_[static_cast<size_t>(addressIndex_)];
    if (hasIP(baseAppAddress_)) {
        baseAppAddress_ = Mercury::Address::NONE;
        protocol_ = LoginRequestProtocolPtr(new LoginAppLoginRequestProtocol(connection_.params()));
        OV_LOGF(Logging::Level::Info, kCategory,
                "LoginHandler::tryNextAddress: resetting protocol to LoginApp protocol, transport is %s.\n",
                transportName(transport_));
    }
    OV_LOGF(Logging::Level::Info, kCategory,
            "LoginHandler::tryNextAddress: LoginApp@%s over %s (# requests: %u, retry interval: %.01fs, timeout "
            "interval: %.01fs)\n",
            next.c_str(), transportName(transport_), protocol_->numAttempts(), protocol_->retryInterval(),
            protocol_->timeoutInterval());
    Mercury::NetworkInterface& networkInterface = connection_.networkInterface();
    if (networkInterface.address().type() != next.type()) {
        OV_LOGF(Logging::Level::Info, kCategory,
                "ServerConnection::recreateListeningSocket: local address type is %s, not %s, will recreate socket.\n",
                addressTypeName(networkInterface.address().type()), addressTypeName(next.type()));
        networkInterface.recreateListeningSocket(next.type());
    }
    attemptsSent_ = 0;
    sendNextRequest();
    return true;
}

void LoginHandler::startWithBaseAddr(const Mercury::Address& address, int32_t transport, uint32_t sessionKey)
{
    if (isDone_) {
        OV_LOGF(Logging::Level::Error, kCategory, "LoginHandler::start: This handler has already been completed\n");
        return;
    }
    transport_ = transport;
    protocol_ = LoginRequestProtocolPtr(new BaseAppLoginRequestProtocol(connection_.params()));
    loginAppAddresses_.clear();
    sessionKey_ = sessionKey;
    replyRecord_.baseAppIP = address.type() == Mercury::IPV4 ? address.ipv4AddressBytes() : 0;
    replyRecord_.baseAppPort = address.port();
    replyRecord_.salt = address.tag();
    attemptsSent_ = 0;
    setBaseAppAddress(address);
    if (protocol_->numAttempts() == 0) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "LoginHandler::startWithBaseAddr: Protocol to BaseApp specified no attempts\n");
        protocol_->onAttemptsExhausted(*this, connectionRefused_);
        return;
    }
    OV_LOGF(Logging::Level::Info, kCategory,
            "LoginHandler::startWithBaseAddr: BaseApp@%s over %s (# requests: %u, retry interval:%.01fs, timeout "
            "interval: %.01fs)\n",
            address.c_str(), transportName(transport_), protocol_->numAttempts(), protocol_->retryInterval(),
            protocol_->timeoutInterval());
    sendNextRequest();
}

void LoginHandler::setBaseAppAddress(const Mercury::Address& address)
{
    baseAppAddress_ = address;
    if (address.type() == Mercury::IPV4 && DNS64Helper::prefixKnown()) {
        Mercury::Address converted = address;
        if (DNS64Helper::synthesizeIPv6Address(converted)) {
            OV_LOGF(Logging::Level::Info, kCategory,
                    "LoginHandler::setBaseAppAddress: converted the provided BaseApp address (%s) to IPv6 (%s) for "
                    "NAT64\n",
                    address.c_str(), converted.c_str());
            baseAppAddress_ = converted;
        } else {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "LoginHandler::setBaseAppAddress: Failed to synthesize IPv6 address for %s.\n", address.c_str());
        }
    }
}

void LoginHandler::sendNextRequest(SmartPointer<LoginRequest> request)
{
    const LoginHandlerPtr keepAlive(this);
    const uint32_t attempt = ++attemptsSent_;
    if (request) {
        request->restart(attempt);
        protocol_->sendRequest(*request->transport(), *request, protocol_->timeoutInterval());
    } else {
        const ServerConnectionParams& params = connection_.params();
        DtlsSettings dtls;
        dtls.certificateMode = params.rootCertificateType <= 1 ? params.rootCertificateType : 2;
        if (params.rootCertificate)
            dtls.rootCertificates.push_back(*params.rootCertificate);
        SmartPointer<LoginRequestTransport> transport = LoginRequestTransport::create(transport_, dtls);
        request = LoginRequestPtr(new LoginRequest(*this, transport, protocol_, attempt, protocol_->timeoutInterval()));
        request->acquireNetworkInterface();
        childRequests_.insert(request);
        if (transport)
            transport->init(*request);
        else
            request->onTransportFailed(Mercury::REASON_GENERAL_NETWORK, "Transport not supported");
    }
    if (!request->isFinished())
        childRequests_.insert(request);
    if (isDone_)
        return;
    if (attemptsSent_ < protocol_->numAttempts())
        retryTimer_ =
            connection_.dispatcher().addOnceOffTimer(static_cast<int64_t>(protocol_->retryInterval() * 1000000.0f),
                                                     this, nullptr, "LoginHandler::sendNextRequest");
    const Mercury::NetworkInterface* networkInterface = request->networkInterface();
    const Mercury::Address from = networkInterface != nullptr ? networkInterface->address() : Mercury::Address::NONE;
    OV_LOGF(Logging::Level::Info, kCategory, "LoginHandler::sendNextRequest: From %s, attempt #%u / %u to %s %s\n",
            from.c_str(), attempt, protocol_->numAttempts(), protocol_->name(),
            protocol_->serverAddress(*this).c_str());
}

void LoginHandler::handleTimeout(TimerHandle, void*)
{
    retryTimer_ = TimerHandle();
    sendNextRequest();
}

void LoginHandler::removeChildRequest(LoginRequest& request)
{
    const LoginRequestPtr keepAlive(&request);
    if (childRequests_.erase(keepAlive) == 0)
        OV_LOGF(Logging::Level::Warning, kCategory,
                "LoginHandler::removeChildRequest: Request not present: (Attempt #%u)\n", request.attempt());
}

void LoginHandler::finishChildRequests()
{
    const bool wasCancelling = cancellingOwnRequests_;
    cancellingOwnRequests_ = true;
    while (!childRequests_.empty()) {
        const LoginRequestPtr request = *childRequests_.begin();
        const size_t before = childRequests_.size();
        request->finish();
        if (childRequests_.size() != before - 1) {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "LoginHandler::finishChildRequests: A child request did not remove itself properly (while "
                    "connecting to %s)\n",
                    protocol_ ? protocol_->name() : "(none)");
            childRequests_.clear();
            cancellingOwnRequests_ = wasCancelling;
            fail(LogOnStatus::CONNECTION_FAILED, "Child request failed to remove itself");
            return;
        }
    }
    cancellingOwnRequests_ = wasCancelling;
}

void LoginHandler::onRequestFailed(LoginRequest& request, int32_t reason, const std::string& message)
{
    const LoginHandlerPtr keepAlive(this);
    const Mercury::Address address = protocol_ ? protocol_->serverAddress(*this) : Mercury::Address::NONE;
    // A late report never replaces a result, and the handler's own
    // cancellations (on a success or a challenge) exhaust nothing. A
    // LoginApp's LOGGED_ON does not end the log-on: the BaseApp attempts
    // that follow must still be able to run out.
    if (isDone_ || cancellingOwnRequests_) {
        const std::string suffix = protocol_ ? std::string(" to ") + protocol_->name() + " " + address.c_str() : "";
        OV_LOGF(Logging::Level::Info, kCategory,
                "LoginHandler::onRequestFailed: Ignoring failed request%s, attempt #%u: \"%s\" (%s)\n", suffix.c_str(),
                request.attempt(), message.c_str(), Mercury::reasonToString(reason));
        return;
    }
    if (reason == Mercury::REASON_BAD_CERTIFICATE) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "LoginHandler::onRequestFailed: Request to %s %s, attempt #%u failed with critical error: \"%s\" "
                "(%s), connection attempts aborted.\n",
                protocol_->name(), address.c_str(), request.attempt(), message.c_str(),
                Mercury::reasonToString(reason));
        fail(LogOnStatus::CONNECTION_FAILED, "Critical error, connection attempts aborted");
        return;
    }
    OV_LOGF(Logging::Level::Info, kCategory,
            "LoginHandler::onRequestFailed: Request to %s %s, attempt #%u failed: \"%s\" (%s)\n", protocol_->name(),
            address.c_str(), request.attempt(), message.c_str(), Mercury::reasonToString(reason));
    if (attemptsSent_ < protocol_->numAttempts() || !childRequests_.empty())
        return;
    OV_LOGF(Logging::Level::Info, kCategory, "LoginHandler::onRequestFailed: Exhausted all %u attempts to %s %s\n",
            protocol_->numAttempts(), protocol_->name(), address.c_str());
    // A switch has no other address: it ends with its protocol's failure.
    if (!isBaseAppSwitch_ && tryNextAddress())
        return;
    if (!isBaseAppSwitch_)
        OV_LOGF(Logging::Level::Info, kCategory, "LoginHandler::onRequestFailed: No more addreses to try\n");
    const LoginRequestProtocolPtr protocol = protocol_;
    protocol->onAttemptsExhausted(*this, connectionRefused_);
}

void LoginHandler::fail(LogOnStatus status, const std::string& message)
{
    OV_LOGF(Logging::Level::Info, kCategory, "LoginHandler::fail: status = %d, errorMessage = \"%s\"\n",
            static_cast<int>(status.code()), message.c_str());
    if (isDone_)
        return;
    status_ = status;
    message_ = message;
    finish();
}

void LoginHandler::onLoginAppLoginSuccess(const LoginReplyRecord& record, LogOnStatus status,
                                          const std::string& serverMsg)
{
    const LoginHandlerPtr keepAlive(this);
    retryTimer_.cancel();
    finishChildRequests();
    if (isDone_) {
        OV_LOGF(Logging::Level::Info, kCategory,
                "LoginHandler::onLoginAppLoginSuccess: isDone_ = true, all attempts have probably timed out. "
                "Ignoring.\n");
        return;
    }
    status_ = status;
    replyRecord_ = record;
    sessionKey_ = record.sessionKey;
    message_ = serverMsg;
    setBaseAppAddress(ipv4Address(record.baseAppIP, record.baseAppPort, record.salt));
    const Mercury::Address zero = Mercury::Address::ipv4(0, 0, 0, 0, 0);
    if (baseAppAddress_.type() == zero.type() && baseAppAddress_.port() == 0 && !hasIP(baseAppAddress_)) {
        OV_LOGF(Logging::Level::Info, kCategory, "LoginHandler::onLoginAppLoginSuccess: finish login. serverMsg: %s\n",
                serverMsg.c_str());
        finish();
        return;
    }
    OV_LOGF(Logging::Level::Info, kCategory, "LoginHandler::onLoginAppLoginSuccess: connecting to BaseApp @ %s\n",
            baseAppAddress_.c_str());
    protocol_ = LoginRequestProtocolPtr(new BaseAppLoginRequestProtocol(connection_.params()));
    attemptsSent_ = 0;
    connectionRefused_ = false;
    if (protocol_->numAttempts() == 0) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "LoginHandler::onLoginAppLoginSuccess: Protocol to BaseApp specified no attempts\n");
        protocol_->onAttemptsExhausted(*this, connectionRefused_);
        return;
    }
    OV_LOGF(Logging::Level::Info, kCategory,
            "LoginHandler::onLoginAppLoginSuccess: BaseApp@%s over %s (# requests: %u, retry interval:%.01fs, "
            "timeout interval: %.01fs)\n",
            baseAppAddress_.c_str(), transportName(transport_), protocol_->numAttempts(), protocol_->retryInterval(),
            protocol_->timeoutInterval());
    sendNextRequest();
}

void LoginHandler::onBaseAppLoginSuccess(Mercury::Channel& channel, uint32_t sessionKey)
{
    const SmartPointer<Mercury::Channel> keepChannel(&channel);
    OV_LOGF(Logging::Level::Info, kCategory, "LoginHandler::onBaseAppLoginSuccess: Got reply from BaseApp channel %s\n",
            channel.c_str());
    if (isDone_) {
        OV_LOGF(Logging::Level::Info, kCategory, "LoginHandler::onBaseAppLoginSuccess: isDone_ = true, Ignoring.\n");
        return;
    }
    status_ = LogOnStatus::LOGGED_ON;
    if (sessionKey == 0 || sessionKey == sessionKey_) {
        const char* problem = sessionKey == 0 ? "zero" : "unchanged";
        OV_LOGF(Logging::Level::Error, kCategory, "LoginHandler::onBaseAppLoginSuccess: Got %s session key\n", problem);
        // The refused channel is nobody's: it goes now.
        channel.destroy();
        if (!channel.isDestroyed())
            channel.Mercury::Channel::destroy();
        fail(LogOnStatus::CONNECTION_FAILED, std::string("Got ") + problem + " session key");
        return;
    }
    sessionKey_ = sessionKey;
    connection_.takeBaseAppChannel(channel, sessionKey);
    finish();
}

void LoginHandler::onNoSuchPort(const Mercury::Address& address)
{
    if (!isDone_ && protocol_ && address == protocol_->serverAddress(*this)) {
        if (!connectionRefused_)
            OV_LOGF(Logging::Level::Info, kCategory, "LoginHandler::onNoSuchPort: %s %s is refusing connections\n",
                    protocol_->name(), address.c_str());
        connectionRefused_ = true;
        return;
    }
    OV_LOGF(Logging::Level::Info, kCategory,
            "LoginHandler::onNoSuchPort: Got notified for unrelated (possibly old) address: %s\n", address.c_str());
}

void LoginHandler::finish()
{
    if (isDone_) {
        OV_LOGF(Logging::Level::Info, kCategory, "LoginHandler::finish: Called twice\n");
        return;
    }
    // No reference is taken while the destructor runs.
    const LoginHandlerPtr keepAlive(refCount() > 0 ? this : nullptr);
    isDone_ = true;
    retryTimer_.cancel();
    finishChildRequests();
    protocol_ = nullptr;
    connection_.dispatcher().requestBreak();
    connection_.networkInterface();
    if (completionCallback_ && keepAlive)
        completionCallback_(keepAlive);
}

} // namespace OV
