#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>

namespace OV::Mercury {

enum AddressType : int32_t {
    NONE = 0,
    IPV4 = 1,
    IPV6 = 2,
    LOCAL = 3,
};

// An IPv4 or IPv6 socket address with its type. A plain value: copied
// freely, ordered for use as a map key, printed into shared buffers for logs.
class Address {
public:
    static const Address NONE;

    Address() = default;

    // An IPv4 address from its four bytes (first byte first) and a port in
    // host order.
    static Address ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port);
    // An IPv6 address from its 16 bytes in network order and a port in host order.
    static Address ipv6(const uint8_t (&bytes)[16], uint16_t port);
    // An address from a socket address the system handed out; NONE for a
    // family other than IPv4 and IPv6.
    static Address fromSockAddr(const sockaddr* sa, size_t length);

    AddressType type() const { return type_; }
    uint16_t tag() const { return tag_; }
    void setTag(uint16_t tag) { tag_ = tag; }

    // The port in network byte order; 0 unless IPV4 or IPV6.
    uint16_t port() const;
    // Sets the port (network byte order) of an IPV4 or IPV6 address.
    void setPort(uint16_t networkOrderPort);
    // The port in host order.
    uint16_t hostPort() const;

    bool isSet() const;
    // The length handed to bind, connect and sendto: 16, 28 or 0.
    socklen_t sockAddrLength() const;
    const sockaddr* sockAddr() const { return reinterpret_cast<const sockaddr*>(&storage_); }
    sockaddr_storage& storage() { return storage_; }
    const sockaddr_storage& storage() const { return storage_; }
    void setType(AddressType type) { type_ = type; }

    // The four address bytes of an IPV4 address, network order.
    uint32_t ipv4AddressBytes() const;
    // The 16 address bytes of an IPV6 address.
    const uint8_t* ipv6AddressBytes() const;

    // "1.2.3.4:5", "[1:2:3:4:5:6:7:8]:9" or "None", cut to fit; the number
    // of characters written, or -1 when the text was cut.
    int writeToString(char* buffer, size_t size) const;
    // Both of these return one of two per-thread buffers used in turn, so a
    // result stays valid until the second following call of either.
    const char* c_str() const;
    const char* hostToString() const;

    friend bool operator<(const Address& a, const Address& b);
    friend bool operator==(const Address& a, const Address& b);
    friend bool operator!=(const Address& a, const Address& b) { return !(a == b); }

private:
    AddressType type_ = AddressType::NONE;
    sockaddr_storage storage_{};
    uint16_t tag_ = 0;
};

// The socket family for an address type; a fatal error for NONE.
int toAddressFamily(AddressType type);

} // namespace OV::Mercury
