#include "network/dns64_helper.h"

#include <netinet/in.h>

#include <array>
#include <cstddef>

#include "cstdmf/log.h"
#include "network/address_resolver.h"
#include "network/endpoint.h"

namespace OV {

using namespace Mercury;

bool DNS64Helper::prefixKnown_ = false;
int32_t DNS64Helper::prefixFormat_ = -1;
Address DNS64Helper::prefix_;

namespace {

// RFC 6052 section 2.2: where the IPv4 octets sit for each prefix length.
struct PrefixFormat {
    size_t prefixBytes;
    std::array<size_t, 4> octetPositions;
    size_t trailingZeroBytes;
};

constexpr std::array<PrefixFormat, 6> kFormats = {{
    {4, {4, 5, 6, 7}, 7},
    {5, {5, 6, 7, 9}, 6},
    {6, {6, 7, 9, 10}, 5},
    {7, {7, 9, 10, 11}, 4},
    {8, {9, 10, 11, 12}, 3},
    {12, {12, 13, 14, 15}, 0},
}};

constexpr const char* kWellKnownName = "ipv4only.arpa.";

int findFormat(const uint8_t* bytes, uint8_t lastOctet)
{
    for (size_t row = 0; row < kFormats.size(); ++row) {
        const auto& positions = kFormats[row].octetPositions;
        if (bytes[positions[0]] == 192 && bytes[positions[1]] == 0 && bytes[positions[2]] == 0 &&
            bytes[positions[3]] == lastOctet)
            return static_cast<int>(row);
    }
    return -1;
}

bool formatInRange(int32_t format)
{
    return static_cast<uint32_t>(format) < kFormats.size();
}

} // namespace

bool DNS64Helper::obtainPrefix()
{
    prefixKnown_ = false;

    Address answer;
    const AddressFamilyPreference saved = addressFamilyPreference;
    addressFamilyPreference = PREFER_IPV6;
    const int lookup = Endpoint::hostToAddress(kWellKnownName, answer, AddressType::NONE);
    addressFamilyPreference = saved;

    if (lookup != 0) {
        OV_LOGF(Logging::Level::Info, nullptr,
                "DNS64Helper::obtainPrefix: Failed to resolve %s, will not be able to synthesize IPv6 addresses.\n",
                kWellKnownName);
        return false;
    }
    if (answer.type() != IPV6) {
        OV_LOGF(Logging::Level::Info, nullptr, "DNS64Helper::obtainPrefix: DNS64 is not enabled in this network.\n");
        return false;
    }

    int format = findFormat(answer.ipv6AddressBytes(), 170);
    if (format < 0)
        format = findFormat(answer.ipv6AddressBytes(), 171);
    if (format < 0) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "DNS64Helper::obtainPrefix: Failed to match well known addresses in records, returned by "
                "nameserver.\n");
        return false;
    }

    prefix_ = answer;
    prefixFormat_ = format;
    const PrefixFormat& row = kFormats[static_cast<size_t>(format)];
    OV_LOGF(Logging::Level::Info, nullptr,
            "DNS64Helper::obtainPrefix: NAT64 prefix format is %d (prefix length: %zu bits, IPV4 octets at: %zu, "
            "%zu, %zu, %zu)\n",
            format, row.prefixBytes * 8, row.octetPositions[0], row.octetPositions[1], row.octetPositions[2],
            row.octetPositions[3]);
    addressFamilyPreference = PREFER_IPV6;
    OV_LOGF(Logging::Level::Info, nullptr,
            "DNS64Helper::obtainPrefix: Changed address family preference to prefer IPv6.\n");
    prefixKnown_ = true;
    return true;
}

bool DNS64Helper::synthesizeIPv6Address(Address& address)
{
    if (!prefixKnown_ || !formatInRange(prefixFormat_) || address.type() != IPV4)
        return false;

    const PrefixFormat& row = kFormats[static_cast<size_t>(prefixFormat_)];
    sockaddr_storage synthesized = prefix_.storage();
    auto& sin6 = reinterpret_cast<sockaddr_in6&>(synthesized);
    uint8_t* bytes = sin6.sin6_addr.s6_addr;
    const uint32_t ipv4 = address.ipv4AddressBytes();
    const auto* octets = reinterpret_cast<const uint8_t*>(&ipv4);
    for (size_t i = 0; i < 4; ++i)
        bytes[row.octetPositions[i]] = octets[i];
    if (row.trailingZeroBytes != 0) {
        for (size_t i = 16 - row.trailingZeroBytes; i < 16; ++i)
            bytes[i] = 0;
        // Bits 64 to 71 are reserved ("u" octet) and always zero.
        bytes[8] = 0;
    }
    sin6.sin6_port = address.port();

    address.setType(IPV6);
    address.storage() = synthesized;
    return true;
}

void DNS64Helper::reset()
{
    prefixKnown_ = false;
    prefixFormat_ = -1;
    prefix_ = Address();
}

} // namespace OV
