#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "connection/log_on_params.h"
#include "connection/log_on_status.h"
#include "connection/login_request_protocol.h"
#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"
#include "cstdmf/timer_handle.h"
#include "network/address.h"
#include "network/packet_receiver.h"

namespace OV {

namespace Mercury {
class Channel;
}

class LoginRequest;
class ServerConnection;

// The 12-byte record of a LoginApp's success: where the BaseApp is and the
// key to present there.
struct LoginReplyRecord {
    uint32_t baseAppIP = 0; // network order, as received
    uint16_t baseAppPort = 0;
    uint16_t salt = 0;
    uint32_t sessionKey = 0;
};

// Drives one log-on from its first request to its result: LoginApp
// attempts to one address after the other, then BaseApp attempts until one
// answers with a new session key, whose channel becomes the session's. A
// BaseApp switch runs the BaseApp phase alone. Runs inside the server
// connection's input processing and never blocks.
class LoginHandler : public Mercury::INoSuchPort, public TimerHandler, public SafeReferenceCountBase<> {
public:
    LoginHandler(ServerConnection& connection, bool isBaseAppSwitch, LogOnStatus status = LogOnStatus::NOT_SET);
    ~LoginHandler() override;

    void startWithLoginApps(std::vector<Mercury::Address> addresses, int32_t transport,
                            SmartPointer<LogOnParams> params);
    void startWithBaseAddr(const Mercury::Address& address, int32_t transport, uint32_t sessionKey);

    // Reports of requests and protocols.
    void removeChildRequest(LoginRequest& request);
    void onRequestFailed(LoginRequest& request, int32_t reason, const std::string& message);
    void fail(LogOnStatus status, const std::string& message);
    void onLoginAppLoginSuccess(const LoginReplyRecord& record, LogOnStatus status, const std::string& serverMsg);
    void onBaseAppLoginSuccess(Mercury::Channel& channel, uint32_t sessionKey);
    void onNoSuchPort(const Mercury::Address& address) override;
    void finish();

    bool isDone() const { return isDone_; }
    LogOnStatus status() const { return status_; }
    const std::string& message() const { return message_; }
    const Mercury::Address& baseAppAddress() const { return baseAppAddress_; }
    const LoginReplyRecord& replyRecord() const { return replyRecord_; }
    uint32_t sessionKey() const { return sessionKey_; }
    int32_t transport() const { return transport_; }
    bool isBaseAppSwitch() const { return isBaseAppSwitch_; }
    ServerConnection& connection() const { return connection_; }
    const SmartPointer<LogOnParams>& logOnParams() const { return params_; }
    // The LoginApp being tried; none before the first, the last past the end.
    Mercury::Address currentLoginAppAddress() const;
    size_t numChildRequests() const { return childRequests_.size(); }
    void setCompletionCallback(std::function<void(SmartPointer<LoginHandler>)> callback)
    {
        completionCallback_ = std::move(callback);
    }

private:
    void start();
    bool tryNextAddress();
    void setBaseAppAddress(const Mercury::Address& address);
    // Starts the next attempt (or re-sends request) and arms the timer for
    // the one after.
    void sendNextRequest(SmartPointer<LoginRequest> request = {});
    void handleTimeout(TimerHandle handle, void* arg) override;
    // Finishes every outstanding attempt; the handler's own cancellations
    // count toward no address's exhaustion.
    void finishChildRequests();

    ServerConnection& connection_;
    int32_t transport_ = 0;
    LoginRequestProtocolPtr protocol_;
    std::vector<Mercury::Address> loginAppAddresses_;
    int32_t addressIndex_ = -1;
    Mercury::Address baseAppAddress_ = Mercury::Address::NONE;
    TimerHandle retryTimer_;
    SmartPointer<LogOnParams> params_;
    LoginReplyRecord replyRecord_;
    uint32_t sessionKey_ = 0;
    LogOnStatus status_;
    std::string message_;
    bool isDone_;
    uint32_t attemptsSent_ = 0;
    struct ByPointer {
        bool operator()(const SmartPointer<LoginRequest>& a, const SmartPointer<LoginRequest>& b) const
        {
            return std::less<LoginRequest*>()(a.get(), b.get());
        }
    };
    std::set<SmartPointer<LoginRequest>, ByPointer> childRequests_;
    bool connectionRefused_ = false;
    bool cancellingOwnRequests_ = false;
    std::function<void(SmartPointer<LoginHandler>)> completionCallback_;
    bool isBaseAppSwitch_;
};

using LoginHandlerPtr = SmartPointer<LoginHandler>;

} // namespace OV
