#include "network/endpoint.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "test_support.h"
#include "winsock/socket_errors.h"

namespace OV {
namespace {

using namespace Mercury;
using Mercury::testing::ipv6;
using Mercury::testing::ScopedCapture;
using Mercury::testing::ScopedHostLookup;

TEST(Endpoint, HostToAddressKeepsThePort)
{
    ScopedHostLookup lookup;
    lookup.add("server", Address::ipv4(10, 3, 3, 3, 0));
    lookup.add("2001:db8::1", ipv6("2001:db8::1", 0));

    Address withPort = Address::ipv4(9, 9, 9, 9, 5000);
    ASSERT_EQ(Endpoint::hostToAddress("1.2.3.4", withPort, AddressType::NONE), 0);
    EXPECT_EQ(withPort, Address::ipv4(1, 2, 3, 4, 5000));

    Address none;
    ASSERT_EQ(Endpoint::hostToAddress("1.2.3.4:99 trailing", none, AddressType::NONE), 0);
    EXPECT_EQ(none, Address::ipv4(1, 2, 3, 4, 0));

    Address bracketed = Address::ipv4(9, 9, 9, 9, 443);
    ASSERT_EQ(Endpoint::hostToAddress("[2001:db8:0:0:0:0:0:1ffff]", bracketed, AddressType::NONE), 0);
    EXPECT_EQ(bracketed, ipv6("2001:db8::ffff", 443));
    EXPECT_TRUE(lookup.requests().empty());

    // Shortened forms and names go to the resolver.
    Address shortened;
    ASSERT_EQ(Endpoint::hostToAddress("2001:db8::1", shortened, AddressType::NONE), 0);
    EXPECT_EQ(shortened, ipv6("2001:db8::1", 0));
    Address named = Address::ipv4(0, 0, 0, 0, 7777);
    ASSERT_EQ(Endpoint::hostToAddress("server", named, AddressType::NONE), 0);
    EXPECT_EQ(named, Address::ipv4(10, 3, 3, 3, 7777));

    Address unchanged = Address::ipv4(5, 5, 5, 5, 5);
    EXPECT_EQ(Endpoint::hostToAddress("unknown", unchanged, AddressType::NONE), -1);
    EXPECT_EQ(unchanged, Address::ipv4(5, 5, 5, 5, 5));
}

class IndicatedInterface : public ::testing::Test {
protected:
    IndicatedInterface()
    {
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        lookup_.add(host, Address::ipv4(10, 1, 2, 3, 0));
    }
    ScopedHostLookup lookup_;
    char name_[Endpoint::kMaxInterfaceNameLength + 1] = {};
};

TEST_F(IndicatedInterface, NetmaskAndNameSpecifications)
{
    ScopedCapture capture;
    const struct {
        const char* indication;
        int result;
        const char* name;
    } cases[] = {
        {"127.0.0.0/8", 0, "lo"},
        {"10.1.0.0/16", 0, "eth0"},
        {"10.0.0.0/40", -1, ""},
        {"10.0.0.0/0", -1, ""},
        {"lo", 0, "lo"},
        {"eth0", 0, "eth0"},
        {"10.1.2.3", 0, "eth0"},
        {"192.168.5.5", -2, ""},
        {"no-such-interface", -1, ""},
        {"", -1, ""},
    };
    for (const auto& c : cases) {
        std::strcpy(name_, "stale");
        EXPECT_EQ(Endpoint::findIndicatedInterface(c.indication, name_), c.result) << c.indication;
        EXPECT_STREQ(name_, c.name) << c.indication;
    }
    EXPECT_EQ(Endpoint::findIndicatedInterface(nullptr, name_), -1);
    EXPECT_EQ(capture.matching("netmask match 10.0.0.0 length 40 is not valid.").size(), 1u);
    EXPECT_EQ(
        capture.matching("No interface matching netmask spec '192.168.5.5' found (evals to 192.168.5.5/32)").size(),
        1u);
    EXPECT_EQ(capture.matching("No interface matching interface spec 'no-such-interface' found").size(), 1u);
}

TEST(Endpoint, LoopbackDatagramsAndAddresses)
{
    Endpoint receiver;
    receiver.socket(SOCK_DGRAM, IPV4);
    ASSERT_TRUE(receiver.good());
    ASSERT_EQ(receiver.setNonBlocking(), 0);
    ASSERT_EQ(receiver.bind(Address::ipv4(127, 0, 0, 1, 0)), 0);
    const Address receiverAddress = receiver.getLocalAddress();
    ASSERT_EQ(receiverAddress.type(), IPV4);
    EXPECT_NE(receiverAddress.port(), 0);
    EXPECT_EQ(std::string(receiver.c_str()), receiverAddress.c_str());

    Endpoint sender;
    sender.socket(SOCK_DGRAM, IPV4);
    ASSERT_EQ(sender.setNonBlocking(), 0);
    const char payload[] = "ping";
    ASSERT_EQ(sender.sendTo(payload, sizeof payload, receiverAddress), static_cast<int>(sizeof payload));

    pollfd fd{receiver.fileno(), POLLIN, 0};
    ASSERT_EQ(poll(&fd, 1, 1000), 1);
    int pending = 0;
    ASSERT_EQ(receiver.pendingInputBytes(pending), 0);
    EXPECT_EQ(pending, static_cast<int>(sizeof payload));
    char buffer[16];
    sockaddr_storage from{};
    socklen_t fromLength = sizeof from;
    ASSERT_EQ(receiver.implRecvFrom(buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength),
              static_cast<int>(sizeof payload));
    EXPECT_STREQ(buffer, "ping");
    EXPECT_EQ(Address::fromSockAddr(reinterpret_cast<sockaddr*>(&from), fromLength).port(),
              sender.getLocalAddress().port());

    // Nothing more to read: would-block, in Winsock's number.
    EXPECT_EQ(receiver.implRecv(buffer, sizeof buffer), -1);
    EXPECT_EQ(Winsock::lastSocketError(), Winsock::WSAEWOULDBLOCK);

    ScopedCapture capture;
    EXPECT_EQ(receiver.getRemoteAddress(), Address::NONE);
    EXPECT_EQ(capture.matching("Endpoint::getRemoteAddress: Failed with error").size(), 1u);

    EXPECT_EQ(receiver.close(), 0);
    EXPECT_FALSE(receiver.good());
    EXPECT_EQ(receiver.close(), 0);
}

TEST(Endpoint, DetachHandsOverTheSocket)
{
    Endpoint endpoint;
    endpoint.socket(SOCK_STREAM, IPV6);
    ASSERT_TRUE(endpoint.good());
    EXPECT_EQ(endpoint.addressType(), IPV6);
    const int fd = endpoint.detach();
    EXPECT_FALSE(endpoint.good());
    EXPECT_EQ(::close(fd), 0);
}

} // namespace
} // namespace OV
