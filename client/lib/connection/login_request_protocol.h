#pragma once

// What differs between the two phases of a log-on: which address the
// attempts go to, on which network interface, what they send and how the
// answer is read. LOGIN.md gives the wire formats.

#include <cstdint>

#include "cstdmf/binary_istream.h"
#include "cstdmf/binary_ostream.h"
#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"
#include "network/address.h"

namespace OV {

namespace Mercury {
class NetworkInterface;
}

class LoginHandler;
class LoginRequest;
class LoginRequestTransport;
struct ServerConnectionParams;

class LoginRequestProtocol : public SafeReferenceCountBase<> {
public:
    explicit LoginRequestProtocol(const ServerConnectionParams& params);
    ~LoginRequestProtocol() override = default;

    virtual const char* name() const = 0;
    uint32_t numAttempts() const { return numAttempts_; }
    float timeoutInterval() const { return timeoutInterval_; }
    float retryInterval() const { return retryInterval_; }

    virtual Mercury::Address serverAddress(const LoginHandler& handler) const = 0;
    // The interface a new request uses for all its traffic; its
    // port-unreachable notices go to the handler from now on.
    virtual Mercury::NetworkInterface* acquireNetworkInterface(LoginRequest& request) = 0;
    virtual void releaseNetworkInterface(LoginRequest& request, Mercury::NetworkInterface& networkInterface) = 0;
    // Every address went unanswered: fails the log-on.
    virtual void onAttemptsExhausted(LoginHandler& handler, bool connectionRefused) = 0;
    virtual void sendRequest(LoginRequestTransport& transport, LoginRequest& request, float timeLeft) = 0;
    // Ends in exactly one of the handler's fail, success or challenge calls.
    virtual void onReply(LoginRequest& request, BinaryIStream& data) = 0;

private:
    uint32_t numAttempts_;
    float timeoutInterval_;
    float retryInterval_;
};

using LoginRequestProtocolPtr = SmartPointer<LoginRequestProtocol>;

class LoginAppLoginRequestProtocol final : public LoginRequestProtocol {
public:
    using LoginRequestProtocol::LoginRequestProtocol;

    // Probe size of the given attempt (1 upward) while the log-on probes
    // the path MTU.
    static uint16_t probeMTU(uint32_t attempt);

    const char* name() const override { return "LoginApp"; }
    Mercury::Address serverAddress(const LoginHandler& handler) const override;
    Mercury::NetworkInterface* acquireNetworkInterface(LoginRequest& request) override;
    void releaseNetworkInterface(LoginRequest& request, Mercury::NetworkInterface& networkInterface) override;
    void onAttemptsExhausted(LoginHandler& handler, bool connectionRefused) override;
    void sendRequest(LoginRequestTransport& transport, LoginRequest& request, float timeLeft) override;
    void onReply(LoginRequest& request, BinaryIStream& data) override;

private:
    bool addRequestDataToStream(LoginRequest& request, BinaryOStream& stream);
    void readReplyRecordFromStream(LoginRequest& request, BinaryIStream& data, uint8_t status);
    void handleChallengeFromStream(LoginRequest& request, BinaryIStream& data);
};

class BaseAppLoginRequestProtocol final : public LoginRequestProtocol {
public:
    using LoginRequestProtocol::LoginRequestProtocol;

    const char* name() const override { return "BaseApp"; }
    Mercury::Address serverAddress(const LoginHandler& handler) const override;
    Mercury::NetworkInterface* acquireNetworkInterface(LoginRequest& request) override;
    void releaseNetworkInterface(LoginRequest& request, Mercury::NetworkInterface& networkInterface) override;
    void onAttemptsExhausted(LoginHandler& handler, bool connectionRefused) override;
    void sendRequest(LoginRequestTransport& transport, LoginRequest& request, float timeLeft) override;
    void onReply(LoginRequest& request, BinaryIStream& data) override;
};

} // namespace OV
