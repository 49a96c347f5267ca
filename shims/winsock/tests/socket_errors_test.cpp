#include "winsock/socket_errors.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

TEST(SocketErrors, MapsErrnoByNameToWinsockNumbers)
{
    const struct {
        int errnoValue;
        int wsa;
    } cases[] = {
        {EINTR, 10004},     {EAGAIN, 10035},       {EWOULDBLOCK, 10035},  {EINPROGRESS, 10036}, {EMSGSIZE, 10040},
        {ENETDOWN, 10050},  {ENETUNREACH, 10051},  {ENETRESET, 10052},    {ECONNRESET, 10054},  {ENOBUFS, 10055},
        {ETIMEDOUT, 10060}, {ECONNREFUSED, 10061}, {EHOSTUNREACH, 10065}, {EPIPE, 10054},       {ENOENT, 10107},
    };
    for (const auto& c : cases) {
        errno = c.errnoValue;
        EXPECT_EQ(Winsock::lastSocketError(), c.wsa) << "errno " << c.errnoValue;
    }
}

TEST(SocketErrors, TextsNameTheSystemReason)
{
    EXPECT_EQ(std::string(Winsock::socketErrorText(Winsock::WSAECONNREFUSED)), "Connection refused");
    EXPECT_EQ(std::string(Winsock::socketErrorText(12345)), "Socket error 12345");
}

// A refusal on loopback reaches a UDP socket only with the error queue on.
TEST(SocketErrors, ErrorQueueReportsRefusalOnLoopback)
{
    const int closed = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(closed, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(closed, reinterpret_cast<sockaddr*>(&target), sizeof target), 0);
    socklen_t length = sizeof target;
    ASSERT_EQ(getsockname(closed, reinterpret_cast<sockaddr*>(&target), &length), 0);
    close(closed);

    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(Winsock::enableErrorQueue(fd, AF_INET), 0);
    const char byte = 1;
    ASSERT_EQ(sendto(fd, &byte, 1, Winsock::kNoSignal, reinterpret_cast<sockaddr*>(&target), sizeof target), 1);

    int pending = 0;
    for (int i = 0; i < 100 && pending == 0; ++i) {
        socklen_t optionLength = sizeof pending;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &optionLength);
        if (pending == 0)
            usleep(1000);
    }
    EXPECT_EQ(Winsock::fromErrno(pending), Winsock::WSAECONNREFUSED);

    // The queue names the refused destination; drained, the socket is quiet.
    sockaddr_storage destination{};
    EXPECT_EQ(Winsock::takeQueuedError(fd, destination), Winsock::WSAECONNREFUSED);
    EXPECT_EQ(reinterpret_cast<sockaddr_in&>(destination).sin_port, target.sin_port);
    EXPECT_EQ(Winsock::takeQueuedError(fd, destination), 0);
    pollfd quiet{fd, POLLIN, 0};
    EXPECT_EQ(poll(&quiet, 1, 0), 0);
    close(fd);
}

} // namespace
