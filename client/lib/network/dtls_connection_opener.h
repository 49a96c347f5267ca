#pragma once

#include <openssl/ssl.h>

#include <string>
#include <vector>

#include "cstdmf/timer_handle.h"
#include "network/address.h"
#include "network/endpoint.h"
#include "network/input_notification_handler.h"
#include "network/reason.h"
#include "network/secure_endpoint.h"

namespace OV::Mercury {

class DtlsChannel;
class NetworkInterface;

// A UDP socket with an OpenSSL DTLS context and session: library start-up,
// cipher list, trusted certificates and the peer's verification.
class SecureConnectionBase : public InputNotificationHandler, public SslSessionOwner {
public:
    enum TrustMode : int { TRUST_FILE = 0, TRUST_DATA = 1, TRUST_NONE = 2 };
    enum InitStatus : int { READY = 1, BIND_FAILED = 2, CIPHER_LIST_REFUSED = 6, CONTEXT_FAILED = 10 };
    static constexpr const char* kCipherList = "ALL:!aNULL:!eNULL:!LOW:!EXP:!MD5:@STRENGTH";

    SecureConnectionBase(NetworkInterface& networkInterface, int trustMode, std::vector<std::string> trustStrings,
                         int maxDepth);
    ~SecureConnectionBase() override;

    // Opens and binds the socket and builds the secure context: READY, or
    // the step that failed.
    int initLocalAddress(const Address& local);
    virtual bool isConnected() const;

    // TRUST_NONE accepts any certificate; it is refused unless allowed, which
    // only tests do.
    static void allowUnverifiedPeers(bool allow);

    int32_t verbosityLevel() const override;
    int maxDepth() const override { return maxDepth_; }
    static void printSslError();

protected:
    virtual bool registerForInput() = 0;
    virtual SSL_CTX* createContext() = 0;
    virtual void setContextInfoCallback() = 0;
    virtual void prepareSession() = 0;
    virtual int verifyMode() const = 0;

    bool completeSecureContext();
    bool setTrust();
    void freeSession();

    SSL_CTX* context_ = nullptr;
    SSL* session_ = nullptr;
    BIO* datagram_ = nullptr;
    Endpoint endpoint_;
    NetworkInterface& networkInterface_;
    bool needsInit_ = true;
    int initStatus_ = READY;
    int trustMode_;
    std::vector<std::string> trustStrings_;
    int maxDepth_;
};

// Hears the outcome of a DTLS connection attempt.
class DtlsConnectionOpenerListener {
public:
    virtual ~DtlsConnectionOpenerListener() = default;
    // The channel belongs to the network interface's channel map.
    virtual void onConnectionOpened(DtlsChannel& channel) = 0;
    virtual void onConnectionFailed(Reason reason) = 0;
};

// Runs the client side of a DTLS handshake without blocking, driven by the
// socket and two timers, and hands the session to a new DTLS channel.
class DtlsConnectionOpener final : public SecureConnectionBase, public TimerHandler {
public:
    enum ConnectResult : int { DONE = 0, FAILED = 1, IN_PROGRESS = 2 };

    DtlsConnectionOpener(NetworkInterface& networkInterface, DtlsConnectionOpenerListener& listener, int trustMode,
                         std::vector<std::string> trustStrings, int maxDepth, float timeoutSeconds);
    ~DtlsConnectionOpener() override;

    int connect(const Address& server);
    int completeHandshake();
    bool isConnected() const override;

private:
    int handleInputNotification(int fd) override;
    void handleTimeout(TimerHandle handle, void* arg) override;
    bool registerForInput() override;
    SSL_CTX* createContext() override;
    void setContextInfoCallback() override;
    void prepareSession() override;
    int verifyMode() const override { return SSL_VERIFY_PEER; }

    SecureEndpoint* secureEndpoint_ = nullptr;
    DtlsConnectionOpenerListener& listener_;
    TimerHandle retransmitTimer_;
    TimerHandle connectionTimer_;
    float timeoutSeconds_;
    Address server_;
    bool isRegistered_ = false;
};

} // namespace OV::Mercury
