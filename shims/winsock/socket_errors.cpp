#include "winsock/socket_errors.h"

#include <linux/errqueue.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Winsock {

namespace {

struct ErrnoName {
    int errnoValue;
    int wsaError;
};

// By name: errno numbers differ between systems, the Winsock ones do not.
constexpr ErrnoName kErrnoNames[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAEBADF},
    {EACCES, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {EAGAIN, WSAEWOULDBLOCK},
    {EWOULDBLOCK, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEINPROGRESS},
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    // Writing to a stream whose peer has gone: Winsock reports a reset.
    {EPIPE, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETOOMANYREFS, WSAETOOMANYREFS},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {ELOOP, WSAELOOP},
    {ENAMETOOLONG, WSAENAMETOOLONG},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
    {ENOTEMPTY, WSAENOTEMPTY},
    {EUSERS, WSAEUSERS},
    {EDQUOT, WSAEDQUOT},
    {ESTALE, WSAESTALE},
    {EREMOTE, WSAEREMOTE},
};

int toErrno(int wsaError)
{
    for (const ErrnoName& entry : kErrnoNames)
        if (entry.wsaError == wsaError)
            return entry.errnoValue;
    return 0;
}

} // namespace

int fromErrno(int errnoValue)
{
    for (const ErrnoName& entry : kErrnoNames)
        if (entry.errnoValue == errnoValue)
            return entry.wsaError;
    return WSASYSCALLFAILURE;
}

int lastSocketError()
{
    return fromErrno(errno);
}

const char* socketErrorText(int wsaError)
{
    thread_local char buffer[128];
    const int errnoValue = toErrno(wsaError);
    if (errnoValue != 0) {
        // The GNU strerror_r may answer a static text instead of filling buffer.
        const char* text = strerror_r(errnoValue, buffer, sizeof buffer);
        if (text != buffer)
            std::snprintf(buffer, sizeof buffer, "%s", text);
    } else if (wsaError == WSANOTINITIALISED) {
        std::snprintf(buffer, sizeof buffer, "Socket library not started");
    } else {
        std::snprintf(buffer, sizeof buffer, "Socket error %d", wsaError);
    }
    return buffer;
}

int enableErrorQueue(int fd, int family)
{
    const int on = 1;
    if (family == AF_INET6)
        return setsockopt(fd, IPPROTO_IPV6, IPV6_RECVERR, &on, sizeof on);
    return setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
}

int takeQueuedError(int fd, sockaddr_storage& destination)
{
    char control[512];
    char payload[1];
    iovec io{payload, sizeof payload};
    msghdr message{};
    message.msg_name = &destination;
    message.msg_namelen = sizeof destination;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    if (recvmsg(fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
        return 0;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
        const bool isError = (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_RECVERR) ||
                             (header->cmsg_level == IPPROTO_IPV6 && header->cmsg_type == IPV6_RECVERR);
        if (!isError)
            continue;
        sock_extended_err error;
        std::memcpy(&error, CMSG_DATA(header), sizeof error);
        return fromErrno(static_cast<int>(error.ee_errno));
    }
    return WSASYSCALLFAILURE;
}

} // namespace Winsock
