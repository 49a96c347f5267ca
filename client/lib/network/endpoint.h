#pragma once

#include <sys/socket.h>
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>

#include "network/address.h"

namespace OV {

// One non-blocking socket. The virtual send and receive operations let a
// secure endpoint run the same calls through a DTLS session.
class Endpoint {
public:
    static constexpr int kNoSocket = -1;
    static constexpr size_t kMaxInterfaceNameLength = 16;

    Endpoint() = default;
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;
    virtual ~Endpoint();

    virtual bool good() const { return fd_ != kNoSocket; }
    virtual int close();
    // Hands the socket over without closing it.
    virtual int detach();
    // Takes over a socket another endpoint detached, closing any it held.
    void adopt(int fd, Mercury::AddressType addressType);
    virtual int implSendTo(const void* data, size_t size, int flags, const sockaddr* to, socklen_t toLength);
    virtual int implSend(const void* data, size_t size);
    virtual int implRecvFrom(void* buffer, size_t size, int flags, sockaddr* from, socklen_t* fromLength);
    virtual int implRecv(void* buffer, size_t size);

    // Creates a socket (SOCK_DGRAM or SOCK_STREAM) of the address type's
    // family. UDP sockets report refusals through the error queue.
    void socket(int socketType, Mercury::AddressType addressType);
    int fileno() const { return fd_; }
    Mercury::AddressType addressType() const { return addressType_; }

    int setNonBlocking();
    int setNoDelay();
    // Bytes ready to read, through count; the ioctl result.
    int pendingInputBytes(int& count) const;
    // The socket's pending error as a Winsock number, through error; the
    // getsockopt result.
    int socketError(int& error) const;
    int shutdownSend();
    int bind(const Mercury::Address& address);
    int connect(const Mercury::Address& address);

    int sendTo(const void* data, size_t size, const Mercury::Address& to);
    // Sends the datagrams to one address in one system call, each whole;
    // answers how many went from the first on, or -1 (errno set) when the
    // first did not. Goes to the socket itself, past implSendTo.
    int sendManyTo(const iovec* datagrams, size_t count, const Mercury::Address& to);

    Mercury::Address getLocalAddress() const;
    Mercury::Address getRemoteAddress() const;
    const char* c_str() const;

    // Host part of address from "a.b.c.d", "[x:x:x:x:x:x:x:x]" or a host
    // name; the port is kept. 0, or -1 when the name cannot be resolved.
    static int hostToAddress(const char* text, Mercury::Address& address, Mercury::AddressType typeFilter);
    // 0 with the interface's name, -1 for a missing or invalid
    // indication, -2 when it names an address no interface has.
    static int findIndicatedInterface(const char* indication, char (&name)[kMaxInterfaceNameLength + 1]);
    static int interfaceNameToAddress(const char* name, Mercury::Address& address);
    static bool findInterfaceByNetmask(const Mercury::Address& address, int maskBits,
                                       char (&name)[kMaxInterfaceNameLength + 1]);

private:
    int fd_ = kNoSocket;
    Mercury::AddressType addressType_ = Mercury::AddressType::NONE;
};

} // namespace OV
