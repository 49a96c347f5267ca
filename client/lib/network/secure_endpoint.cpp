#include "network/secure_endpoint.h"

#include <cerrno>
#include <cstring>

#include "cstdmf/log.h"
#include "network/network_interface.h"
#include "winsock/socket_errors.h"

namespace OV {

SecureEndpoint::SecureEndpoint(int fd, Mercury::AddressType addressType, SSL* session, const Mercury::Address& server,
                               Mercury::NetworkInterface& networkInterface, int maxDepth)
    : session_(session), server_(server), networkInterface_(networkInterface), maxDepth_(maxDepth)
{
    adopt(fd, addressType);
    if (session_ != nullptr)
        SSL_set_ex_data(session_, 0, static_cast<SslSessionOwner*>(this));
}

SecureEndpoint::~SecureEndpoint()
{
    SecureEndpoint::close();
}

int32_t SecureEndpoint::verbosityLevel() const
{
    return networkInterface_.verbosityLevel();
}

void SecureEndpoint::endSession()
{
    if (session_ == nullptr)
        return;
    SSL_shutdown(session_);
    SSL_free(session_);
    session_ = nullptr;
}

bool SecureEndpoint::good() const
{
    return session_ != nullptr && SSL_is_init_finished(session_) && Endpoint::good();
}

int SecureEndpoint::close()
{
    endSession();
    return Endpoint::close();
}

int SecureEndpoint::implSendTo(const void* data, size_t size, int, const sockaddr*, socklen_t)
{
    return implSend(data, size);
}

int SecureEndpoint::implSend(const void* data, size_t size)
{
    if (session_ != nullptr && SSL_is_init_finished(session_)) {
        const int written = SSL_write(session_, data, static_cast<int>(size));
        if (written > 0)
            return written;
        OV_LOGF(Logging::Level::Error, nullptr, "SecureEndpoint::sendto Failed to write to ssl with error %d\n",
                SSL_get_error(session_, written));
    } else {
        OV_LOGF(Logging::Level::Info, nullptr, "SecureEndpoint::sendto: Secure connection is not established\n");
    }
    errno = EIO; // reported as WSASYSCALLFAILURE
    return -1;
}

int SecureEndpoint::implRecvFrom(void* buffer, size_t size, int, sockaddr* from, socklen_t* fromLength)
{
    if (from != nullptr && fromLength != nullptr) {
        const socklen_t length = std::min<socklen_t>(*fromLength, server_.sockAddrLength());
        std::memcpy(from, server_.sockAddr(), length);
        *fromLength = length;
    }
    return implRecv(buffer, size);
}

int SecureEndpoint::implRecv(void* buffer, size_t size)
{
    if (session_ == nullptr)
        return 0;
    if (!SSL_is_init_finished(session_)) {
        SSL_do_handshake(session_);
        return 0;
    }
    char peeked;
    if (SSL_peek(session_, &peeked, 1) != 1)
        return 0;
    const int got = SSL_read(session_, buffer, static_cast<int>(size));
    return got > 0 ? got : 0;
}

} // namespace OV
