#include "network/address.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>

#include "test_support.h"

namespace OV::Mercury {
namespace {

using testing::ipv6;

TEST(Address, TextForms)
{
    Address local;
    local.setType(LOCAL);
    const struct {
        Address address;
        const char* text;
        const char* host;
    } cases[] = {
        {Address::ipv4(10, 0, 0, 1, 1234), "10.0.0.1:1234", "10.0.0.1"},
        {ipv6("2001:db8::1", 20013), "[2001:db8:0:0:0:0:0:1]:20013", "2001:db8:0:0:0:0:0:1"},
        {ipv6("::", 0), "[0:0:0:0:0:0:0:0]:0", "0:0:0:0:0:0:0:0"},
        {Address::NONE, "None", "None"},
        {local, "None", "None"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(c.address.c_str()), c.text);
        EXPECT_EQ(std::string(c.address.hostToString()), c.host);
    }
}

TEST(Address, WriteToStringCutsAndSaysSo)
{
    const Address address = Address::ipv4(10, 0, 0, 1, 1234);
    char big[64];
    EXPECT_EQ(address.writeToString(big, sizeof big), 13);
    char small[6];
    EXPECT_EQ(address.writeToString(small, sizeof small), -1);
    EXPECT_EQ(std::string(small), "10.0.");
}

TEST(Address, TwoTextBuffersServeInTurn)
{
    const Address a = Address::ipv4(1, 1, 1, 1, 1);
    const Address b = Address::ipv4(2, 2, 2, 2, 2);
    const Address c = Address::ipv4(3, 3, 3, 3, 3);
    const char* first = a.c_str();
    const char* second = b.hostToString();
    EXPECT_EQ(std::string(first), "1.1.1.1:1");
    EXPECT_EQ(std::string(second), "2.2.2.2");
    c.c_str();
    EXPECT_EQ(std::string(first), "3.3.3.3:3");
    EXPECT_EQ(std::string(second), "2.2.2.2");
}

TEST(Address, OrderingFollowsTheStoredBytes)
{
    // The last octet is the most significant.
    EXPECT_LT(Address::ipv4(11, 0, 0, 1, 0), Address::ipv4(10, 0, 0, 2, 0));
    EXPECT_FALSE(Address::ipv4(10, 0, 0, 2, 0) < Address::ipv4(11, 0, 0, 1, 0));
    // Ports likewise compare by their stored bytes: 0x0100 stored 01 00
    // reads as 1, below 0x0002 stored 00 02.
    EXPECT_LT(Address::ipv4(1, 2, 3, 4, 0x0100), Address::ipv4(1, 2, 3, 4, 0x0002));
    // Families order the types: IPv4 before IPv6; NONE before both.
    EXPECT_LT(Address::ipv4(255, 255, 255, 255, 65535), ipv6("::1", 0));
    EXPECT_LT(Address::NONE, Address::ipv4(0, 0, 0, 1, 0));
    EXPECT_LT(ipv6("::1", 80), ipv6("::2", 1));

    Address tagged;
    tagged.setTag(2);
    EXPECT_LT(Address::NONE, tagged);
    EXPECT_FALSE(tagged < tagged);
}

TEST(Address, Equality)
{
    EXPECT_EQ(Address::ipv4(1, 2, 3, 4, 5), Address::ipv4(1, 2, 3, 4, 5));
    EXPECT_NE(Address::ipv4(1, 2, 3, 4, 5), Address::ipv4(1, 2, 3, 4, 6));
    // The IPv4-mapped form is another address.
    EXPECT_NE(Address::ipv4(1, 2, 3, 4, 5), ipv6("::ffff:1.2.3.4", 5));
    // Flow information and scope are not part of an IPv6 address's identity.
    Address scoped = ipv6("fe80::1", 7);
    reinterpret_cast<sockaddr_in6&>(scoped.storage()).sin6_scope_id = 3;
    reinterpret_cast<sockaddr_in6&>(scoped.storage()).sin6_flowinfo = 9;
    EXPECT_EQ(scoped, ipv6("fe80::1", 7));

    Address tagged;
    tagged.setTag(4);
    EXPECT_NE(Address::NONE, tagged);
    EXPECT_EQ(Address::NONE, Address());

    Address local;
    local.setType(LOCAL);
    Address otherLocal = local;
    EXPECT_EQ(local, local);
    EXPECT_NE(local, otherLocal);
}

TEST(Address, PortsLengthsAndSetness)
{
    const Address v4 = Address::ipv4(10, 0, 0, 1, 1234);
    EXPECT_EQ(v4.port(), htons(1234));
    EXPECT_EQ(v4.sockAddrLength(), 16u);
    EXPECT_TRUE(v4.isSet());
    EXPECT_FALSE(Address::ipv4(0, 0, 0, 0, 1234).isSet());

    const Address v6 = ipv6("::1", 80);
    EXPECT_EQ(v6.sockAddrLength(), 28u);
    EXPECT_TRUE(v6.isSet());
    EXPECT_FALSE(ipv6("::", 80).isSet());

    EXPECT_EQ(Address::NONE.port(), 0);
    EXPECT_EQ(Address::NONE.sockAddrLength(), 0u);
    EXPECT_FALSE(Address::NONE.isSet());
}

TEST(Address, SocketFamilies)
{
    EXPECT_EQ(toAddressFamily(IPV4), AF_INET);
    EXPECT_EQ(toAddressFamily(IPV6), AF_INET6);
    EXPECT_EQ(toAddressFamily(LOCAL), AF_UNIX);
    EXPECT_DEATH(toAddressFamily(AddressType::NONE), "Unsupported address type");
}

} // namespace
} // namespace OV::Mercury
