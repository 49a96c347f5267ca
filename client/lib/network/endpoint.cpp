#include "network/endpoint.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cstdmf/log.h"
#include "network/address_resolver.h"
#include "winsock/socket_errors.h"

namespace OV {

using namespace Mercury;

namespace {

constexpr std::array<const char*, 2> kInterfaceNames = {"eth0", "lo"};

void copyName(char (&name)[Endpoint::kMaxInterfaceNameLength + 1], const char* text)
{
    std::snprintf(name, sizeof name, "%s", text);
}

// "a.b.c.d" at the start of text, trailing characters ignored.
bool parseDottedQuad(const char* text, Address& address)
{
    int a, b, c, d;
    if (std::sscanf(text, "%d.%d.%d.%d", &a, &b, &c, &d) != 4)
        return false;
    // No range check: each number is shifted in whole, as peers have always
    // read these texts.
    const uint32_t hostOrder = ((((uint32_t(a) << 8) | uint32_t(b)) << 8 | uint32_t(c)) << 8) | uint32_t(d);
    sockaddr_storage storage{};
    auto& sin = reinterpret_cast<sockaddr_in&>(storage);
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(hostOrder);
    address.setType(IPV4);
    address.storage() = storage;
    return true;
}

// "[x:x:x:x:x:x:x:x]" with exactly eight groups; shortened forms do not match.
bool parseBracketedIpv6(const char* text, Address& address)
{
    unsigned groups[8];
    int consumed = 0;
    if (std::sscanf(text, "[%x:%x:%x:%x:%x:%x:%x:%x]%n", &groups[0], &groups[1], &groups[2], &groups[3], &groups[4],
                    &groups[5], &groups[6], &groups[7], &consumed) != 8 ||
        consumed == 0)
        return false;
    sockaddr_storage storage{};
    auto& sin6 = reinterpret_cast<sockaddr_in6&>(storage);
    sin6.sin6_family = AF_INET6;
    for (int i = 0; i < 8; ++i) {
        sin6.sin6_addr.s6_addr[2 * i] = static_cast<uint8_t>(groups[i] >> 8);
        sin6.sin6_addr.s6_addr[2 * i + 1] = static_cast<uint8_t>(groups[i]);
    }
    address.setType(IPV6);
    address.storage() = storage;
    return true;
}

bool queryAddress(int fd, bool remote, Address& address)
{
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    const int result = remote ? getpeername(fd, reinterpret_cast<sockaddr*>(&storage), &length)
                              : getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length);
    address = result == 0 ? Address::fromSockAddr(reinterpret_cast<const sockaddr*>(&storage), length) : Address();
    return result == 0;
}

} // namespace

Endpoint::~Endpoint()
{
    close();
}

int Endpoint::close()
{
    if (fd_ == kNoSocket)
        return 0;
    const int result = ::close(fd_);
    if (result == 0)
        fd_ = kNoSocket;
    return result;
}

int Endpoint::detach()
{
    const int fd = fd_;
    fd_ = kNoSocket;
    return fd;
}

void Endpoint::adopt(int fd, AddressType addressType)
{
    Endpoint::close();
    fd_ = fd;
    addressType_ = addressType;
}

int Endpoint::implSendTo(const void* data, size_t size, int flags, const sockaddr* to, socklen_t toLength)
{
    return static_cast<int>(::sendto(fd_, data, size, flags | Winsock::kNoSignal, to, toLength));
}

int Endpoint::sendManyTo(const iovec* datagrams, size_t count, const Address& to)
{
    constexpr size_t kMaxAtOnce = 64;
    mmsghdr messages[kMaxAtOnce];
    size_t done = 0;
    while (done < count) {
        const size_t now = std::min(count - done, kMaxAtOnce);
        for (size_t i = 0; i < now; ++i) {
            messages[i] = mmsghdr{};
            messages[i].msg_hdr.msg_name = const_cast<sockaddr*>(to.sockAddr());
            messages[i].msg_hdr.msg_namelen = to.sockAddrLength();
            messages[i].msg_hdr.msg_iov = const_cast<iovec*>(&datagrams[done + i]);
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        const int sent = ::sendmmsg(fd_, messages, static_cast<unsigned>(now), Winsock::kNoSignal);
        if (sent < 0)
            return done == 0 ? -1 : static_cast<int>(done);
        for (int i = 0; i < sent; ++i) {
            if (messages[i].msg_len != datagrams[done + static_cast<size_t>(i)].iov_len)
                return static_cast<int>(done) + i;
        }
        done += static_cast<size_t>(sent);
        if (static_cast<size_t>(sent) < now)
            break;
    }
    return static_cast<int>(done);
}

int Endpoint::implSend(const void* data, size_t size)
{
    return static_cast<int>(::send(fd_, data, size, Winsock::kNoSignal));
}

int Endpoint::implRecvFrom(void* buffer, size_t size, int flags, sockaddr* from, socklen_t* fromLength)
{
    return static_cast<int>(::recvfrom(fd_, buffer, size, flags, from, fromLength));
}

int Endpoint::implRecv(void* buffer, size_t size)
{
    return static_cast<int>(::recv(fd_, buffer, size, 0));
}

void Endpoint::socket(int socketType, AddressType addressType)
{
    addressType_ = addressType;
    const int family = toAddressFamily(addressType);
    fd_ = ::socket(family, socketType, 0);
    if (fd_ != kNoSocket && socketType == SOCK_DGRAM && family != AF_UNIX)
        Winsock::enableErrorQueue(fd_, family);
}

int Endpoint::setNonBlocking()
{
    const int flags = fcntl(fd_, F_GETFL, 0);
    if (flags < 0)
        return -1;
    return fcntl(fd_, F_SETFL, flags | O_NONBLOCK) < 0 ? -1 : 0;
}

int Endpoint::setNoDelay()
{
    const int on = 1;
    return setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

int Endpoint::pendingInputBytes(int& count) const
{
    return ioctl(fd_, FIONREAD, &count);
}

int Endpoint::socketError(int& error) const
{
    int pending = 0;
    socklen_t length = sizeof pending;
    const int result = getsockopt(fd_, SOL_SOCKET, SO_ERROR, &pending, &length);
    error = pending == 0 ? 0 : Winsock::fromErrno(pending);
    return result;
}

int Endpoint::shutdownSend()
{
    return ::shutdown(fd_, SHUT_WR);
}

int Endpoint::bind(const Address& address)
{
    return ::bind(fd_, address.sockAddr(), address.sockAddrLength());
}

int Endpoint::connect(const Address& address)
{
    return ::connect(fd_, address.sockAddr(), address.sockAddrLength());
}

int Endpoint::sendTo(const void* data, size_t size, const Address& to)
{
    return implSendTo(data, size, 0, to.sockAddr(), to.sockAddrLength());
}

Address Endpoint::getLocalAddress() const
{
    Address address;
    if (!queryAddress(fd_, false, address))
        OV_LOGF(Logging::Level::Error, "Network", "Endpoint::getLocalAddress: Failed with error %s\n",
                Winsock::socketErrorText(Winsock::lastSocketError()));
    return address;
}

Address Endpoint::getRemoteAddress() const
{
    Address address;
    if (!queryAddress(fd_, true, address))
        OV_LOGF(Logging::Level::Error, "Network", "Endpoint::getRemoteAddress: Failed with error %s\n",
                Winsock::socketErrorText(Winsock::lastSocketError()));
    return address;
}

const char* Endpoint::c_str() const
{
    return getLocalAddress().c_str();
}

int Endpoint::hostToAddress(const char* text, Address& address, AddressType typeFilter)
{
    const uint16_t port = address.port();
    const uint16_t tag = address.tag();
    Address parsed = address;
    if (!parseDottedQuad(text, parsed) && !parseBracketedIpv6(text, parsed) &&
        !addressResolver().resolve(text, parsed, typeFilter))
        return -1;
    address = parsed;
    address.setTag(tag);
    address.setPort(port);
    return 0;
}

int Endpoint::interfaceNameToAddress(const char* name, Address& address)
{
    if (std::strcmp(name, "eth0") == 0) {
        char hostName[256] = {};
        if (gethostname(hostName, sizeof hostName - 1) != 0)
            hostName[0] = '\0';
        if (hostToAddress(hostName, address, address.type()) == 0)
            return 0;
        return hostToAddress("", address, address.type()) == 0 ? 0 : -1;
    }
    if (std::strcmp(name, "lo") == 0) {
        const uint16_t port = address.port();
        address = Address::ipv4(127, 0, 0, 1, 0);
        address.setPort(port);
        return 0;
    }
    return -1;
}

bool Endpoint::findInterfaceByNetmask(const Address& address, int maskBits, char (&name)[kMaxInterfaceNameLength + 1])
{
    const unsigned shift = static_cast<unsigned>(32 - maskBits) % 32;
    for (const char* candidate : kInterfaceNames) {
        Address interfaceAddress;
        if (interfaceNameToAddress(candidate, interfaceAddress) != 0)
            continue;
        if (interfaceAddress.type() != IPV4 || address.type() != IPV4)
            continue;
        // A shift of 32 would be undefined; a 32-bit mask compares whole.
        if ((ntohl(interfaceAddress.ipv4AddressBytes()) >> shift) == (ntohl(address.ipv4AddressBytes()) >> shift)) {
            copyName(name, candidate);
            return true;
        }
    }
    return false;
}

int Endpoint::findIndicatedInterface(const char* indication, char (&name)[kMaxInterfaceNameLength + 1])
{
    name[0] = '\0';
    if (indication == nullptr || indication[0] == '\0')
        return -1;

    char working[kMaxInterfaceNameLength + 1];
    copyName(working, indication);

    Address address;
    int maskBits = 32;
    const char* slash = std::strchr(indication, '/');
    if (slash != nullptr && slash - indication <= static_cast<ptrdiff_t>(kMaxInterfaceNameLength)) {
        working[slash - indication] = '\0';
        const char* bitsText = slash + 1;
        const bool converted = hostToAddress(working, address, AddressType::NONE) == 0;
        maskBits = std::atoi(bitsText);
        if (!converted || maskBits < 1 || maskBits > 32) {
            OV_LOGF(Logging::Level::Error, "Network",
                    "Endpoint::findIndicatedInterface: netmask match %s length %s is not valid.\n", working, bitsText);
            return -1;
        }
    } else if (interfaceNameToAddress(working, address) == 0) {
        copyName(name, working);
    } else if (hostToAddress(indication, address, AddressType::NONE) != 0) {
        OV_LOGF(Logging::Level::Error, "Network",
                "Endpoint::findIndicatedInterface: No interface matching interface spec '%s' found\n", indication);
        return -1;
    }

    if (name[0] != '\0' || findInterfaceByNetmask(address, maskBits, name))
        return 0;

    const uint32_t bytes = address.ipv4AddressBytes();
    const auto* b = reinterpret_cast<const uint8_t*>(&bytes);
    OV_LOGF(Logging::Level::Error, "Network",
            "Endpoint::findIndicatedInterface: No interface matching netmask spec '%s' found (evals to "
            "%d.%d.%d.%d/%d)\n",
            indication, b[0], b[1], b[2], b[3], maskBits);
    return -2;
}

} // namespace OV
