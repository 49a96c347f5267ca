#pragma once

// Loopback TCP peers for the stream tests: a listening socket, a raw peer
// socket and helpers that drive a dispatcher until something happens.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "network/address.h"
#include "network/endpoint.h"
#include "network/event_dispatcher.h"

namespace OV::Mercury::testing {

// A socket descriptor closed when it goes out of scope.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// A TCP socket listening on 127.0.0.1 at a port the system chose.
class LoopbackListener {
public:
    LoopbackListener()
    {
        fd_.reset(::socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_.get(), reinterpret_cast<sockaddr*>(&sin), sizeof sin);
        ::listen(fd_.get(), 8);
        socklen_t length = sizeof sin;
        ::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&sin), &length);
        port_ = ntohs(sin.sin_port);
    }

    Address address() const { return Address::ipv4(127, 0, 0, 1, port_); }
    uint16_t port() const { return port_; }
    int fd() const { return fd_.get(); }

    // Waits up to a second for a connection.
    Fd accept()
    {
        pollfd p{fd_.get(), POLLIN, 0};
        if (::poll(&p, 1, 1000) != 1)
            return Fd();
        return Fd(::accept(fd_.get(), nullptr, nullptr));
    }

private:
    Fd fd_;
    uint16_t port_ = 0;
};

// A port on 127.0.0.1 that refuses connections: bound once, then closed.
inline Address refusingAddress()
{
    Fd fd(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd.get(), reinterpret_cast<sockaddr*>(&sin), sizeof sin);
    socklen_t length = sizeof sin;
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&sin), &length);
    return Address::ipv4(127, 0, 0, 1, ntohs(sin.sin_port));
}

// A connected pair: our endpoint and the raw socket of its peer.
struct ConnectedPair {
    std::unique_ptr<Endpoint> endpoint;
    Fd peer;
};

inline ConnectedPair connectLoopback(LoopbackListener& listener)
{
    ConnectedPair pair;
    pair.endpoint = std::make_unique<Endpoint>();
    pair.endpoint->socket(SOCK_STREAM, IPV4);
    pair.endpoint->connect(listener.address());
    pair.peer = listener.accept();
    return pair;
}

// Runs dispatcher passes until done() holds, for at most five seconds of
// real time.
inline bool runUntil(EventDispatcher& dispatcher, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        dispatcher.runOnce();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
}

// Reads what the peer socket holds without waiting beyond waitMs for the first byte.
inline std::string readAvailable(int fd, int waitMs = 1000)
{
    std::string bytes;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, waitMs) != 1)
        return bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

// Reads exactly n bytes, waiting up to a second for each part.
inline std::string readExactly(int fd, size_t n)
{
    std::string bytes;
    while (bytes.size() < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) != 1)
            break;
        char buffer[65536];
        const ssize_t got = ::recv(fd, buffer, std::min(sizeof buffer, n - bytes.size()), 0);
        if (got <= 0)
            break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
}

inline void sendAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

} // namespace OV::Mercury::testing
