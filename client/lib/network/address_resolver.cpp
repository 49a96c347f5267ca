#include "network/address_resolver.h"

#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "cstdmf/log.h"

namespace OV::Mercury {

AddressFamilyPreference addressFamilyPreference = PREFER_IPV4;

const char* addressFamilyPreferenceName(AddressFamilyPreference preference)
{
    switch (preference) {
    case IPV4_ONLY:
        return "IPv4 only";
    case IPV6_ONLY:
        return "IPv6 only";
    case PREFER_IPV4:
        return "prefer IPv4";
    case PREFER_IPV6:
        return "prefer IPv6";
    default:
        return "unspecified";
    }
}

int systemHostLookup(const char* host, int family, std::vector<HostAnswer>& answers)
{
    addrinfo hints{};
    hints.ai_family = family;
    addrinfo* result = nullptr;
    const int error = getaddrinfo(host, nullptr, &hints, &result);
    if (error != 0)
        return error;
    for (const addrinfo* entry = result; entry != nullptr; entry = entry->ai_next) {
        HostAnswer answer;
        answer.family = entry->ai_family;
        std::memcpy(&answer.address, entry->ai_addr, std::min<size_t>(entry->ai_addrlen, sizeof answer.address));
        answers.push_back(answer);
    }
    freeaddrinfo(result);
    return 0;
}

namespace {

HostLookup& currentLookup()
{
    static HostLookup lookup = systemHostLookup;
    return lookup;
}

int lookupFamily(AddressFamilyPreference priority)
{
    if (priority == IPV4_ONLY)
        return AF_INET;
    if (priority == IPV6_ONLY)
        return AF_INET6;
    return AF_UNSPEC;
}

bool lookUp(const char* host, AddressFamilyPreference priority, std::vector<HostAnswer>& answers)
{
    OV_LOGF(Logging::Level::Trace, nullptr, "GenericAddressResolver::resolve: address family priority is %s\n",
            addressFamilyPreferenceName(priority));
    const int error = currentLookup()(host, lookupFamily(priority), answers);
    if (error != 0) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "GenericAddressResolver::resolve:Failed to resolve '%s' as IPv4 or IPv6 address: %s (%d)\n", host,
                gai_strerror(error), error);
        return false;
    }
    return true;
}

Address toAddress(const HostAnswer& answer)
{
    return Address::fromSockAddr(reinterpret_cast<const sockaddr*>(&answer.address), sizeof answer.address);
}

bool isIpv4Loopback(const HostAnswer& answer)
{
    return reinterpret_cast<const sockaddr_in&>(answer.address).sin_addr.s_addr == htonl(INADDR_LOOPBACK);
}

bool isIpv6Loopback(const HostAnswer& answer)
{
    return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6&>(answer.address).sin6_addr);
}

void takeAnswer(const char* host, const HostAnswer& answer, Address& address)
{
    const Address found = toAddress(answer);
    address.setType(found.type());
    address.storage() = found.storage();
    OV_LOGF(Logging::Level::Trace, nullptr, "GenericAddressResolver::resolve: resolved %s as %s\n", host,
            address.hostToString());
}

} // namespace

IAddressResolver& addressResolver()
{
    static GenericAddressResolver resolver;
    return resolver;
}

} // namespace OV::Mercury

namespace OV {

using namespace Mercury;

HostLookup GenericAddressResolver::setHostLookup(HostLookup lookup)
{
    return std::exchange(currentLookup(), std::move(lookup));
}

bool GenericAddressResolver::resolve(const char* host, Address& address, AddressType typeFilter)
{
    AddressFamilyPreference priority = addressFamilyPreference;
    if (priority == UNSPECIFIED)
        priority = address.type() == IPV6 ? PREFER_IPV6 : PREFER_IPV4;
    if (typeFilter == IPV4)
        priority = IPV4_ONLY;
    else if (typeFilter == IPV6)
        priority = IPV6_ONLY;

    std::vector<HostAnswer> answers;
    if (!lookUp(host, priority, answers))
        return false;

    const bool wantIpv4 = priority == IPV4_ONLY || priority == PREFER_IPV4;
    const bool wantIpv6 = priority == IPV6_ONLY || priority == PREFER_IPV6;
    const HostAnswer* fallback = nullptr;
    for (const HostAnswer& answer : answers) {
        if (answer.family == AF_INET) {
            if (wantIpv4 && !isIpv4Loopback(answer)) {
                takeAnswer(host, answer, address);
                return true;
            }
            if (priority != IPV6_ONLY)
                fallback = &answer;
        } else if (answer.family == AF_INET6) {
            if (wantIpv6 && !isIpv6Loopback(answer)) {
                takeAnswer(host, answer, address);
                return true;
            }
            if (priority != IPV4_ONLY)
                fallback = &answer;
        }
    }
    if (fallback != nullptr) {
        takeAnswer(host, *fallback, address);
        return true;
    }
    OV_LOGF(Logging::Level::Info, nullptr, "GenericAddressResolver::resolve: failed to resolve %s\n", host);
    return false;
}

bool GenericAddressResolver::resolve(const char* host, std::list<Address>& addresses)
{
    const AddressFamilyPreference priority = addressFamilyPreference;
    std::vector<HostAnswer> answers;
    if (!lookUp(host, priority, answers))
        return false;

    const size_t sizeBefore = addresses.size();
    for (const HostAnswer& answer : answers) {
        if (answer.family != AF_INET && answer.family != AF_INET6) {
            OV_LOGF(Logging::Level::Trace, nullptr,
                    "GenericAddressResolver::resolve: ignoring entry for address family %d\n", answer.family);
            continue;
        }
        const Address address = toAddress(answer);
        if (std::find(addresses.begin(), addresses.end(), address) != addresses.end())
            continue;
        OV_LOGF(Logging::Level::Trace, nullptr, "GenericAddressResolver::resolve: resolved %s as %s\n", host,
                address.hostToString());
        const bool preferred = answer.family == AF_INET ? (priority == IPV4_ONLY || priority == PREFER_IPV4)
                                                        : (priority == IPV6_ONLY || priority == PREFER_IPV6);
        if (preferred)
            addresses.push_front(address);
        else
            addresses.push_back(address);
    }
    return addresses.size() > sizeBefore;
}

} // namespace OV
