#pragma once

#include <sys/socket.h>

namespace Winsock {

// The Winsock error numbers the transport tests for.
enum Error : int {
    WSAEINTR = 10004,
    WSAEBADF = 10009,
    WSAEACCES = 10013,
    WSAEFAULT = 10014,
    WSAEINVAL = 10022,
    WSAEMFILE = 10024,
    WSAEWOULDBLOCK = 10035,
    WSAEINPROGRESS = 10036,
    WSAEALREADY = 10037,
    WSAENOTSOCK = 10038,
    WSAEDESTADDRREQ = 10039,
    WSAEMSGSIZE = 10040,
    WSAEPROTOTYPE = 10041,
    WSAENOPROTOOPT = 10042,
    WSAEPROTONOSUPPORT = 10043,
    WSAESOCKTNOSUPPORT = 10044,
    WSAEOPNOTSUPP = 10045,
    WSAEPFNOSUPPORT = 10046,
    WSAEAFNOSUPPORT = 10047,
    WSAEADDRINUSE = 10048,
    WSAEADDRNOTAVAIL = 10049,
    WSAENETDOWN = 10050,
    WSAENETUNREACH = 10051,
    WSAENETRESET = 10052,
    WSAECONNABORTED = 10053,
    WSAECONNRESET = 10054,
    WSAENOBUFS = 10055,
    WSAEISCONN = 10056,
    WSAENOTCONN = 10057,
    WSAESHUTDOWN = 10058,
    WSAETOOMANYREFS = 10059,
    WSAETIMEDOUT = 10060,
    WSAECONNREFUSED = 10061,
    WSAELOOP = 10062,
    WSAENAMETOOLONG = 10063,
    WSAEHOSTDOWN = 10064,
    WSAEHOSTUNREACH = 10065,
    WSAENOTEMPTY = 10066,
    WSAEUSERS = 10068,
    WSAEDQUOT = 10069,
    WSAESTALE = 10070,
    WSAEREMOTE = 10071,
    WSANOTINITIALISED = 10093,
    WSASYSCALLFAILURE = 10107,
};

// Flag for every send: a closed peer gives an error, never SIGPIPE.
inline constexpr int kNoSignal = MSG_NOSIGNAL;

// The Winsock number for an errno value; WSASYSCALLFAILURE for a value
// Winsock has no number for.
int fromErrno(int errnoValue);

// The Winsock number of the calling thread's last failed socket call.
int lastSocketError();

// The system's text for a Winsock number, in a per-thread buffer that the
// next call overwrites.
const char* socketErrorText(int wsaError);

// Has a UDP socket of the given family report refusals and other ICMP
// errors as socket errors and as POLLERR. Returns the setsockopt result.
int enableErrorQueue(int fd, int family);

// Takes the oldest error off a socket's error queue: its Winsock number,
// with the address the failed datagram was sent to in destination; 0 when
// the queue is empty. A socket keeps signalling POLLERR until its queue is
// drained.
int takeQueuedError(int fd, sockaddr_storage& destination);

} // namespace Winsock
