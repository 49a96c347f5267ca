#pragma once

#include <cstdint>

#include "network/address.h"

namespace OV {

// Learns the NAT64 prefix of an IPv6-only network (RFC 7050) and turns IPv4
// server addresses into the IPv6 addresses that reach them (RFC 6052).
// Process-wide state, used from the thread that logs on.
class DNS64Helper {
public:
    // Asks the name server for "ipv4only.arpa." and finds where the well-known
    // addresses sit in the answer; switches the family preference to IPv6.
    static bool obtainPrefix();
    // An IPV4 address becomes its NAT64 IPV6 address; false (unchanged) while
    // no prefix is known.
    static bool synthesizeIPv6Address(Mercury::Address& address);

    static bool prefixKnown() { return prefixKnown_; }
    static int32_t prefixFormat() { return prefixFormat_; }
    static const Mercury::Address& prefix() { return prefix_; }

    // Back to the state at process start (for tests).
    static void reset();

private:
    static bool prefixKnown_;
    static int32_t prefixFormat_;
    static Mercury::Address prefix_;
};

} // namespace OV
