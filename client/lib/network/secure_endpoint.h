#pragma once

#include <openssl/ssl.h>

#include "network/address.h"
#include "network/endpoint.h"

namespace OV {

namespace Mercury {
class NetworkInterface;
}

// What the callbacks of a DTLS session ask of whoever holds the session;
// the session's application data points at it.
class SslSessionOwner {
public:
    virtual ~SslSessionOwner() = default;
    virtual int32_t verbosityLevel() const = 0;
    virtual int maxDepth() const = 0;
};

// An endpoint whose sends and receives pass through an established DTLS
// session with one server.
class SecureEndpoint final : public Endpoint, public SslSessionOwner {
public:
    // Takes over fd and session; the session's callbacks now ask this
    // endpoint.
    SecureEndpoint(int fd, Mercury::AddressType addressType, SSL* session, const Mercury::Address& server,
                   Mercury::NetworkInterface& networkInterface, int maxDepth);
    ~SecureEndpoint() override;

    bool good() const override;
    int close() override;
    int implSendTo(const void* data, size_t size, int flags, const sockaddr* to, socklen_t toLength) override;
    int implSend(const void* data, size_t size) override;
    int implRecvFrom(void* buffer, size_t size, int flags, sockaddr* from, socklen_t* fromLength) override;
    int implRecv(void* buffer, size_t size) override;

    int32_t verbosityLevel() const override;
    int maxDepth() const override { return maxDepth_; }
    SSL* session() const { return session_; }
    const Mercury::Address& server() const { return server_; }

private:
    void endSession();

    SSL* session_;
    Mercury::Address server_;
    Mercury::NetworkInterface& networkInterface_;
    int maxDepth_;
};

} // namespace OV
