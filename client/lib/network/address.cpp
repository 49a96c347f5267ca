#include "network/address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/un.h>

#include <cstdio>
#include <cstring>

#include "cstdmf/error_message.h"

namespace OV::Mercury {

const Address Address::NONE;

namespace {

constexpr size_t kTextBufferSize = 64;

// Two buffers used in turn, so two addresses can appear in one log line.
// Per thread: the network thread and the main thread both log addresses.
char* nextTextBuffer()
{
    thread_local char buffers[2][kTextBufferSize];
    thread_local unsigned next = 0;
    char* buffer = buffers[next];
    next ^= 1;
    return buffer;
}

const sockaddr_in& asIpv4(const sockaddr_storage& s)
{
    return reinterpret_cast<const sockaddr_in&>(s);
}
const sockaddr_in6& asIpv6(const sockaddr_storage& s)
{
    return reinterpret_cast<const sockaddr_in6&>(s);
}

uint16_t loadLe16(const void* p)
{
    const auto* b = static_cast<const uint8_t*>(p);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t loadLe32(const void* p)
{
    const auto* b = static_cast<const uint8_t*>(p);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

int finishText(int written, size_t size)
{
    if (written < 0 || static_cast<size_t>(written) >= size)
        return -1;
    return written;
}

} // namespace

Address Address::ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port)
{
    Address address;
    address.type_ = IPV4;
    auto& sin = reinterpret_cast<sockaddr_in&>(address.storage_);
    sin.sin_family = AF_INET;
    sin.sin_port = htons(port);
    const uint8_t bytes[4] = {a, b, c, d};
    std::memcpy(&sin.sin_addr, bytes, 4);
    return address;
}

Address Address::ipv6(const uint8_t (&bytes)[16], uint16_t port)
{
    Address address;
    address.type_ = IPV6;
    auto& sin6 = reinterpret_cast<sockaddr_in6&>(address.storage_);
    sin6.sin6_family = AF_INET6;
    sin6.sin6_port = htons(port);
    std::memcpy(&sin6.sin6_addr, bytes, 16);
    return address;
}

Address Address::fromSockAddr(const sockaddr* sa, size_t length)
{
    Address address;
    if (sa == nullptr)
        return address;
    if (sa->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
        address.type_ = IPV4;
        std::memcpy(&address.storage_, sa, sizeof(sockaddr_in));
    } else if (sa->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
        address.type_ = IPV6;
        std::memcpy(&address.storage_, sa, sizeof(sockaddr_in6));
    }
    return address;
}

uint16_t Address::port() const
{
    switch (type_) {
    case IPV4:
        return asIpv4(storage_).sin_port;
    case IPV6:
        return asIpv6(storage_).sin6_port;
    default:
        return 0;
    }
}

void Address::setPort(uint16_t networkOrderPort)
{
    if (type_ == IPV4)
        reinterpret_cast<sockaddr_in&>(storage_).sin_port = networkOrderPort;
    else if (type_ == IPV6)
        reinterpret_cast<sockaddr_in6&>(storage_).sin6_port = networkOrderPort;
}

uint16_t Address::hostPort() const
{
    return ntohs(port());
}

uint32_t Address::ipv4AddressBytes() const
{
    return asIpv4(storage_).sin_addr.s_addr;
}

const uint8_t* Address::ipv6AddressBytes() const
{
    return asIpv6(storage_).sin6_addr.s6_addr;
}

bool Address::isSet() const
{
    if (type_ == IPV4)
        return ipv4AddressBytes() != 0;
    if (type_ == IPV6) {
        const uint8_t* bytes = ipv6AddressBytes();
        for (int i = 0; i < 16; ++i)
            if (bytes[i] != 0)
                return true;
    }
    return false;
}

socklen_t Address::sockAddrLength() const
{
    switch (type_) {
    case IPV4:
        return sizeof(sockaddr_in);
    case IPV6:
        return sizeof(sockaddr_in6);
    default:
        return 0;
    }
}

int Address::writeToString(char* buffer, size_t size) const
{
    if (size == 0)
        return -1;
    if (type_ == IPV4) {
        const auto* b = reinterpret_cast<const uint8_t*>(&asIpv4(storage_).sin_addr);
        return finishText(std::snprintf(buffer, size, "%d.%d.%d.%d:%d", b[0], b[1], b[2], b[3], hostPort()), size);
    }
    if (type_ == IPV6) {
        const uint8_t* b = ipv6AddressBytes();
        unsigned g[8];
        for (int i = 0; i < 8; ++i)
            g[i] = (unsigned(b[2 * i]) << 8) | b[2 * i + 1];
        return finishText(std::snprintf(buffer, size, "[%x:%x:%x:%x:%x:%x:%x:%x]:%d", g[0], g[1], g[2], g[3], g[4],
                                        g[5], g[6], g[7], hostPort()),
                          size);
    }
    return finishText(std::snprintf(buffer, size, "None"), size);
}

const char* Address::c_str() const
{
    char* buffer = nextTextBuffer();
    writeToString(buffer, kTextBufferSize);
    return buffer;
}

const char* Address::hostToString() const
{
    char* buffer = nextTextBuffer();
    if (type_ == IPV4) {
        const auto* b = reinterpret_cast<const uint8_t*>(&asIpv4(storage_).sin_addr);
        std::snprintf(buffer, kTextBufferSize, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    } else if (type_ == IPV6) {
        const uint8_t* b = ipv6AddressBytes();
        unsigned g[8];
        for (int i = 0; i < 8; ++i)
            g[i] = (unsigned(b[2 * i]) << 8) | b[2 * i + 1];
        std::snprintf(buffer, kTextBufferSize, "%x:%x:%x:%x:%x:%x:%x:%x", g[0], g[1], g[2], g[3], g[4], g[5], g[6],
                      g[7]);
    } else {
        std::snprintf(buffer, kTextBufferSize, "None");
    }
    return buffer;
}

bool operator<(const Address& a, const Address& b)
{
    if (a.type_ != b.type_) {
        const auto familyA = static_cast<uint16_t>(a.storage_.ss_family);
        const auto familyB = static_cast<uint16_t>(b.storage_.ss_family);
        if (familyA != familyB)
            return familyA < familyB;
        // Same family field on different types keeps the order strict.
        return a.type_ < b.type_;
    }
    switch (a.type_) {
    case AddressType::NONE:
        return a.tag_ < b.tag_;
    case IPV4: {
        // The stored bytes read little-endian: the last octet is the most
        // significant, the order peers and channel maps have always used.
        const uint32_t addrA = loadLe32(&asIpv4(a.storage_).sin_addr);
        const uint32_t addrB = loadLe32(&asIpv4(b.storage_).sin_addr);
        if (addrA != addrB)
            return addrA < addrB;
        return loadLe16(&asIpv4(a.storage_).sin_port) < loadLe16(&asIpv4(b.storage_).sin_port);
    }
    case IPV6: {
        const int order = std::memcmp(a.ipv6AddressBytes(), b.ipv6AddressBytes(), 16);
        if (order != 0)
            return order < 0;
        return loadLe16(&asIpv6(a.storage_).sin6_port) < loadLe16(&asIpv6(b.storage_).sin6_port);
    }
    default:
        return false;
    }
}

bool operator==(const Address& a, const Address& b)
{
    if (&a == &b)
        return true;
    if (a.type_ != b.type_)
        return false;
    switch (a.type_) {
    case AddressType::NONE:
        return a.tag_ == b.tag_;
    case IPV4:
        return a.port() == b.port() && a.ipv4AddressBytes() == b.ipv4AddressBytes();
    case IPV6:
        return a.port() == b.port() && std::memcmp(a.ipv6AddressBytes(), b.ipv6AddressBytes(), 16) == 0;
    default:
        return false;
    }
}

int toAddressFamily(AddressType type)
{
    switch (type) {
    case IPV4:
        return AF_INET;
    case IPV6:
        return AF_INET6;
    case LOCAL:
        return AF_UNIX;
    default:
        CRITICAL_MSG("Mercury::toAddressFamily: Unsupported address type");
    }
}

} // namespace OV::Mercury
