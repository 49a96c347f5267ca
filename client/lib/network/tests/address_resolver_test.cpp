#include "network/address_resolver.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "network/dns64_helper.h"
#include "network/endpoint.h"
#include "test_support.h"

namespace OV::Mercury {
namespace {

using testing::ipv6;
using testing::ScopedCapture;
using testing::ScopedHostLookup;
using testing::ScopedPreference;

std::vector<std::string> texts(const std::list<Address>& addresses)
{
    std::vector<std::string> result;
    for (const Address& address : addresses)
        result.emplace_back(address.hostToString());
    return result;
}

TEST(AddressResolver, PreferenceNames)
{
    EXPECT_STREQ(addressFamilyPreferenceName(UNSPECIFIED), "unspecified");
    EXPECT_STREQ(addressFamilyPreferenceName(IPV4_ONLY), "IPv4 only");
    EXPECT_STREQ(addressFamilyPreferenceName(IPV6_ONLY), "IPv6 only");
    EXPECT_STREQ(addressFamilyPreferenceName(PREFER_IPV4), "prefer IPv4");
    EXPECT_STREQ(addressFamilyPreferenceName(PREFER_IPV6), "prefer IPv6");
    EXPECT_STREQ(addressFamilyPreferenceName(static_cast<AddressFamilyPreference>(9)), "unspecified");
    EXPECT_EQ(addressFamilyPreference, PREFER_IPV4);
}

TEST(AddressResolver, OneAddressTakesThePreferredFamilyAndFallsBackToLoopback)
{
    ScopedHostLookup lookup;
    lookup.add("loop", Address::ipv4(127, 0, 0, 1, 0));
    lookup.add("mixed", ipv6("2001:db8::5", 0));
    lookup.add("mixed", Address::ipv4(127, 0, 0, 1, 0));
    lookup.add("mixed", Address::ipv4(10, 1, 1, 1, 0));
    lookup.add("v6only", ipv6("::1", 0));
    lookup.add("v6only", ipv6("2001:db8::9", 0));

    const struct {
        const char* host;
        AddressFamilyPreference preference;
        AddressType filter;
        bool found;
        const char* expected;
    } cases[] = {
        {"loop", PREFER_IPV4, AddressType::NONE, true, "127.0.0.1"},
        {"mixed", PREFER_IPV4, AddressType::NONE, true, "10.1.1.1"},
        {"mixed", PREFER_IPV6, AddressType::NONE, true, "2001:db8:0:0:0:0:0:5"},
        {"mixed", PREFER_IPV6, IPV4, true, "10.1.1.1"},
        // Under IPv4 only the IPv6 answers are not even asked for.
        {"v6only", IPV4_ONLY, AddressType::NONE, false, nullptr},
        {"v6only", PREFER_IPV4, AddressType::NONE, true, "2001:db8:0:0:0:0:0:9"},
        {"missing", PREFER_IPV4, AddressType::NONE, false, nullptr},
    };
    for (const auto& c : cases) {
        ScopedPreference preference(c.preference);
        Address address = Address::ipv4(9, 9, 9, 9, 99);
        EXPECT_EQ(addressResolver().resolve(c.host, address, c.filter), c.found) << c.host;
        if (c.found)
            EXPECT_STREQ(address.hostToString(), c.expected) << c.host;
        else
            EXPECT_EQ(address, Address::ipv4(9, 9, 9, 9, 99)) << c.host;
    }
}

TEST(AddressResolver, UnspecifiedPreferenceFollowsTheAddressAndFiltersAskOneFamily)
{
    ScopedHostLookup lookup;
    lookup.add("both", Address::ipv4(10, 0, 0, 7, 0));
    lookup.add("both", ipv6("2001:db8::7", 0));
    ScopedPreference preference(UNSPECIFIED);

    Address wasIpv6 = ipv6("::5", 1);
    ASSERT_TRUE(addressResolver().resolve("both", wasIpv6, AddressType::NONE));
    EXPECT_EQ(wasIpv6.type(), IPV6);
    Address wasNone;
    ASSERT_TRUE(addressResolver().resolve("both", wasNone, AddressType::NONE));
    EXPECT_EQ(wasNone.type(), IPV4);

    Address filtered;
    ASSERT_TRUE(addressResolver().resolve("both", filtered, IPV6));
    EXPECT_EQ(lookup.requests().back().family, AF_INET6);
    EXPECT_EQ(lookup.requests().front().family, AF_UNSPEC);
}

TEST(AddressResolver, FailedLookupIsLogged)
{
    ScopedHostLookup lookup;
    ScopedCapture capture;
    Address address;
    EXPECT_FALSE(addressResolver().resolve("nowhere", address, AddressType::NONE));
    const auto records =
        capture.matching("GenericAddressResolver::resolve:Failed to resolve 'nowhere' as IPv4 or IPv6");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, Logging::Level::Error);
    EXPECT_EQ(records[0].category, "Other");
}

TEST(AddressResolver, AllAddressesPutThePreferredFamilyFirstWithoutDuplicates)
{
    ScopedHostLookup lookup;
    const Address b4 = Address::ipv4(10, 0, 0, 2, 0);
    const Address a6 = ipv6("2001:db8::a", 0);
    const Address c4 = Address::ipv4(10, 0, 0, 3, 0);
    for (const Address& address : {b4, b4, a6, a6, c4, c4})
        lookup.add("host", address);
    lookup.addFamily("host", AF_UNIX);

    {
        ScopedPreference preference(PREFER_IPV4);
        std::list<Address> addresses;
        EXPECT_TRUE(addressResolver().resolve("host", addresses));
        EXPECT_EQ(texts(addresses), (std::vector<std::string>{"10.0.0.3", "10.0.0.2", "2001:db8:0:0:0:0:0:a"}));
        // Nothing new the second time.
        EXPECT_FALSE(addressResolver().resolve("host", addresses));
    }
    {
        ScopedPreference preference(UNSPECIFIED);
        std::list<Address> addresses;
        EXPECT_TRUE(addressResolver().resolve("host", addresses));
        EXPECT_EQ(texts(addresses), (std::vector<std::string>{"10.0.0.2", "2001:db8:0:0:0:0:0:a", "10.0.0.3"}));
    }
}

class DNS64 : public ::testing::Test {
protected:
    ~DNS64() override { OV::DNS64Helper::reset(); }
    ScopedPreference preference_{PREFER_IPV4};
    ScopedHostLookup lookup_;
};

TEST_F(DNS64, NinetySixBitPrefixSynthesisesTheLastFourBytes)
{
    lookup_.add("ipv4only.arpa.", ipv6("64:ff9b::c000:aa", 0));
    ASSERT_TRUE(OV::DNS64Helper::obtainPrefix());
    EXPECT_TRUE(OV::DNS64Helper::prefixKnown());
    EXPECT_EQ(OV::DNS64Helper::prefixFormat(), 5);
    EXPECT_EQ(addressFamilyPreference, PREFER_IPV6);

    Address address = Address::ipv4(1, 2, 3, 4, 20013);
    ASSERT_TRUE(OV::DNS64Helper::synthesizeIPv6Address(address));
    EXPECT_EQ(address, ipv6("64:ff9b::102:304", 20013));
}

TEST_F(DNS64, ThirtyTwoBitPrefixZeroesTheReservedAndTrailingBytes)
{
    // 192.0.0.171 at positions 4-7, with junk the synthesis must clear.
    lookup_.add("ipv4only.arpa.", ipv6("2001:db8:c000:ab:ff11:2233:4455:6677", 0));
    ASSERT_TRUE(OV::DNS64Helper::obtainPrefix());
    EXPECT_EQ(OV::DNS64Helper::prefixFormat(), 0);

    Address address = Address::ipv4(1, 2, 3, 4, 80);
    ASSERT_TRUE(OV::DNS64Helper::synthesizeIPv6Address(address));
    EXPECT_EQ(address, ipv6("2001:db8:102:304::", 80));
}

TEST_F(DNS64, NoPrefixWithoutAnIpv6AnswerOrWellKnownAddress)
{
    ScopedCapture capture;
    EXPECT_FALSE(OV::DNS64Helper::obtainPrefix());
    EXPECT_EQ(capture.matching("Failed to resolve ipv4only.arpa.").size(), 1u);

    lookup_.add("ipv4only.arpa.", Address::ipv4(192, 0, 0, 170, 0));
    EXPECT_FALSE(OV::DNS64Helper::obtainPrefix());
    EXPECT_EQ(capture.matching("DNS64 is not enabled in this network.").size(), 1u);
    // The preference is only borrowed for the lookup.
    EXPECT_EQ(addressFamilyPreference, PREFER_IPV4);

    Address address = Address::ipv4(1, 2, 3, 4, 80);
    EXPECT_FALSE(OV::DNS64Helper::synthesizeIPv6Address(address));
    EXPECT_EQ(address, Address::ipv4(1, 2, 3, 4, 80));
}

TEST_F(DNS64, UnmatchedAnswerIsAnError)
{
    lookup_.add("ipv4only.arpa.", ipv6("2001:db8::1", 0));
    ScopedCapture capture;
    EXPECT_FALSE(OV::DNS64Helper::obtainPrefix());
    const auto records = capture.matching("Failed to match well known addresses");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, Logging::Level::Error);
}

} // namespace
} // namespace OV::Mercury
