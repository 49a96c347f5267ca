#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <list>
#include <vector>

#include "network/address.h"

namespace OV::Mercury {

enum AddressFamilyPreference : uint16_t {
    UNSPECIFIED = 0,
    IPV4_ONLY = 1,
    IPV6_ONLY = 2,
    PREFER_IPV4 = 3,
    PREFER_IPV6 = 4,
};

// Which family host-name resolution picks; starts as PREFER_IPV4.
extern AddressFamilyPreference addressFamilyPreference;

const char* addressFamilyPreferenceName(AddressFamilyPreference preference);

class IAddressResolver {
public:
    virtual ~IAddressResolver() = default;
    // Adds every distinct address of host to the list (preferred family
    // first); true when at least one was added.
    virtual bool resolve(const char* host, std::list<Address>& addresses) = 0;
    // One address of host (port 0). A type filter of IPV4 or IPV6 allows only
    // that family; any other value follows the preference.
    virtual bool resolve(const char* host, Address& address, AddressType typeFilter) = 0;
};

// One answer of the system's name lookup, in the order the lookup gave it.
struct HostAnswer {
    int family = AF_UNSPEC;
    sockaddr_storage address{};
};

// The system's name lookup: fills answers for host, asking only for the
// given family (AF_UNSPEC for any). Returns 0 or a getaddrinfo error code.
using HostLookup = std::function<int(const char* host, int family, std::vector<HostAnswer>& answers)>;

// getaddrinfo with no service and every hint but the family zero.
int systemHostLookup(const char* host, int family, std::vector<HostAnswer>& answers);

} // namespace OV::Mercury

namespace OV {

class GenericAddressResolver final : public Mercury::IAddressResolver {
public:
    bool resolve(const char* host, std::list<Mercury::Address>& addresses) override;
    bool resolve(const char* host, Mercury::Address& address, Mercury::AddressType typeFilter) override;

    // Replaces the name lookup (tests use loopback data); returns the old one.
    static Mercury::HostLookup setHostLookup(Mercury::HostLookup lookup);
};

} // namespace OV

namespace OV::Mercury {

// The process-wide resolver.
IAddressResolver& addressResolver();

} // namespace OV::Mercury
