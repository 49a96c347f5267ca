#include "network/dtls_connection_opener.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "certificate_support.h"
#include "network/channel_map.h"
#include "network/dtls_channel.h"
#include "network/event_dispatcher.h"
#include "network/network_interface.h"
#include "network/secure_endpoint.h"
#include "tcp_test_support.h"
#include "test_support.h"
#include "winsock/socket_errors.h"

namespace OV::Mercury {
namespace {

using namespace Mercury::testing;
using OV::testing::Identity;
using OV::testing::makeIdentity;

// A DTLS server on 127.0.0.1 for one client: it completes the handshake,
// records the first datagram it reads and answers with `reply`.
class DtlsServer {
public:
    DtlsServer(const Identity& identity, const Identity* authority, std::string reply, bool silent = false)
        : reply_(std::move(reply))
    {
        fd_.reset(::socket(AF_INET, SOCK_DGRAM, 0));
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_.get(), reinterpret_cast<sockaddr*>(&sin), sizeof sin);
        socklen_t length = sizeof sin;
        ::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&sin), &length);
        port_ = ntohs(sin.sin_port);
        if (silent)
            return;
        context_ = SSL_CTX_new(DTLS_server_method());
        SSL_CTX_use_certificate(context_, identity.certificate.get());
        SSL_CTX_use_PrivateKey(context_, identity.key.get());
        if (authority != nullptr)
            SSL_CTX_add1_chain_cert(context_, authority->certificate.get());
        thread_ = std::thread([this] { serve(); });
    }
    ~DtlsServer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (context_ != nullptr)
            SSL_CTX_free(context_);
    }

    Address address() const { return Address::ipv4(127, 0, 0, 1, port_); }
    std::string received()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

private:
    void serve()
    {
        pollfd p{fd_.get(), POLLIN, 0};
        if (::poll(&p, 1, 3000) != 1)
            return;
        sockaddr_storage client{};
        socklen_t length = sizeof client;
        char peek;
        ::recvfrom(fd_.get(), &peek, 1, MSG_PEEK, reinterpret_cast<sockaddr*>(&client), &length);
        ::connect(fd_.get(), reinterpret_cast<sockaddr*>(&client), length);
        timeval wait{0, 50000};
        ::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        SSL* ssl = SSL_new(context_);
        BIO* bio = BIO_new_dgram(fd_.get(), BIO_NOCLOSE);
        BIO_ctrl(bio, BIO_CTRL_DGRAM_SET_CONNECTED, 0, &client);
        SSL_set_bio(ssl, bio, bio);
        SSL_set_accept_state(ssl);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        bool accepted = false;
        while (!stop_ && std::chrono::steady_clock::now() < deadline) {
            const int result = SSL_accept(ssl);
            if (result == 1) {
                accepted = true;
                break;
            }
            const int error = SSL_get_error(ssl, result);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
                break;
            DTLSv1_handle_timeout(ssl);
        }
        while (accepted && !stop_ && std::chrono::steady_clock::now() < deadline) {
            char buffer[2048];
            const int got = SSL_read(ssl, buffer, sizeof buffer);
            if (got > 0) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    received_.assign(buffer, static_cast<size_t>(got));
                }
                SSL_write(ssl, reply_.data(), static_cast<int>(reply_.size()));
                break;
            }
        }
        while (!stop_)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        SSL_free(ssl);
        ERR_clear_error();
    }

    Fd fd_;
    uint16_t port_ = 0;
    SSL_CTX* context_ = nullptr;
    std::string reply_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::string received_;
};

class Listener : public DtlsConnectionOpenerListener {
public:
    void onConnectionOpened(DtlsChannel& opened) override { channel = &opened; }
    void onConnectionFailed(Reason failure) override
    {
        reason = failure;
        ++failures;
    }
    DtlsChannel* channel = nullptr;
    Reason reason = REASON_SUCCESS;
    int failures = 0;
    bool done() const { return channel != nullptr || failures > 0; }
};

class Recorder : public InputMessageHandler {
public:
    void handleMessage(const Address&, MessageHeader&, BinaryIStream& data) override
    {
        const int32_t n = data.remainingLength();
        bodies.emplace_back(static_cast<const char*>(data.retrieve(n)), static_cast<size_t>(n));
    }
    std::vector<std::string> bodies;
};

const InterfaceElement kGreeting("greeting", 5, InterfaceElement::LENGTH_FIXED, 4);

class DtlsTest : public ::testing::Test {
protected:
    DtlsTest() { networkInterface_.interfaceTable().serve(kGreeting, kGreeting.id(), &recorder_); }
    ~DtlsTest() override
    {
        if (listener_.channel != nullptr && !listener_.channel->isDestroyed())
            listener_.channel->Channel::destroy();
    }

    EventDispatcher main_;
    NetworkInterface networkInterface_{&main_};
    Listener listener_;
    Recorder recorder_;
};

TEST_F(DtlsTest, TrustedSelfSignedServerOpensAChannelThatCarriesMessages)
{
    const Identity server = makeIdentity("server", true);
    // An unreliable on-channel packet with a sequence number: flags, the
    // message, the number.
    const std::string reply = std::string("\x48\x00\x05", 3) + "pong" + std::string("\x01\x00\x00\x00", 4);
    DtlsServer peer(server, nullptr, reply);
    DtlsConnectionOpener opener(networkInterface_, listener_, SecureConnectionBase::TRUST_DATA,
                                {"not a certificate", server.certificatePem()}, 0, 5.0f);
    ScopedCapture capture;
    ASSERT_EQ(opener.initLocalAddress(Address::ipv4(127, 0, 0, 1, 0)), SecureConnectionBase::READY);
    EXPECT_EQ(capture.matching("Failed to read certificate data").size(), 1u);
    opener.connect(peer.address());
    ASSERT_TRUE(runUntil(main_, [&] { return listener_.done(); }));
    ASSERT_NE(listener_.channel, nullptr);
    DtlsChannel& channel = *listener_.channel;
    EXPECT_EQ(channel.channelType(), Channel::DTLS);
    EXPECT_EQ(networkInterface_.channelMap().find(peer.address()), &channel);

    channel.bundle().startMessage(kGreeting);
    channel.bundle().addBlob("ping", 4);
    channel.send();
    ASSERT_TRUE(runUntil(main_, [&] { return !recorder_.bodies.empty(); }));
    EXPECT_NE(peer.received().find("ping"), std::string::npos);
    EXPECT_EQ(recorder_.bodies[0], "pong");
}

TEST_F(DtlsTest, AuthoritySignedLeafIsTooDeepForDepthZero)
{
    const Identity authority = makeIdentity("authority", true);
    const Identity leaf = makeIdentity("leaf", false, &authority);
    DtlsServer peer(leaf, &authority, "");
    DtlsConnectionOpener opener(networkInterface_, listener_, SecureConnectionBase::TRUST_DATA,
                                {authority.certificatePem()}, 0, 5.0f);
    ScopedCapture capture;
    ASSERT_EQ(opener.initLocalAddress(Address::ipv4(127, 0, 0, 1, 0)), SecureConnectionBase::READY);
    opener.connect(peer.address());
    ASSERT_TRUE(runUntil(main_, [&] { return listener_.done(); }));
    EXPECT_EQ(listener_.reason, REASON_BAD_CERTIFICATE);
    EXPECT_EQ(capture.matching("SecureConnectionBase::verifyPeer: Verification error 22 at depth 1").size(), 1u);
}

TEST_F(DtlsTest, SilentServerRunsOutTheConnectionTimer)
{
    ScopedFakeClock clock;
    DtlsServer peer(makeIdentity("unused", true), nullptr, "", true);
    const Identity server = makeIdentity("server", true);
    DtlsConnectionOpener opener(networkInterface_, listener_, SecureConnectionBase::TRUST_DATA,
                                {server.certificatePem()}, 0, 2.0f);
    ASSERT_EQ(opener.initLocalAddress(Address::ipv4(127, 0, 0, 1, 0)), SecureConnectionBase::READY);
    EXPECT_EQ(opener.connect(peer.address()), DtlsConnectionOpener::IN_PROGRESS);
    clock.advanceMs(1999);
    main_.runOnce();
    EXPECT_FALSE(listener_.done());
    clock.advanceMs(2);
    main_.runOnce();
    EXPECT_EQ(listener_.failures, 1);
    EXPECT_EQ(listener_.reason, REASON_TIMER_EXPIRED);
}

TEST_F(DtlsTest, ConnectionTimerEndsWithSuccess)
{
    ScopedFakeClock clock;
    const Identity server = makeIdentity("server", true);
    DtlsServer peer(server, nullptr, "");
    DtlsConnectionOpener opener(networkInterface_, listener_, SecureConnectionBase::TRUST_DATA,
                                {server.certificatePem()}, 0, 1.0f);
    ASSERT_EQ(opener.initLocalAddress(Address::ipv4(127, 0, 0, 1, 0)), SecureConnectionBase::READY);
    opener.connect(peer.address());
    ASSERT_TRUE(runUntil(main_, [&] { return listener_.done(); }));
    ASSERT_NE(listener_.channel, nullptr);
    clock.advanceMs(5000);
    main_.runOnce();
    EXPECT_EQ(listener_.failures, 0);
}

TEST_F(DtlsTest, TrustSetUpFailuresAndTheUncheckedModeOutsideTests)
{
    struct Case {
        const char* name;
        int mode;
        std::vector<std::string> strings;
        const char* log;
    };
    const Case cases[] = {
        {"no file", SecureConnectionBase::TRUST_FILE, {}, "Failed to created secure context"},
        {"empty file name", SecureConnectionBase::TRUST_FILE, {""}, "Invalid trusted certificates file"},
        {"missing file", SecureConnectionBase::TRUST_FILE, {"/nonexistent/ca.pem"}, "Failed to load trusted"},
        {"no valid data", SecureConnectionBase::TRUST_DATA, {"junk"}, "Failed to read certificate data"},
        {"unchecked", SecureConnectionBase::TRUST_NONE, {}, "Refusing to accept servers without checking"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedCapture capture;
        DtlsConnectionOpener opener(networkInterface_, listener_, c.mode, c.strings, 0, 1.0f);
        EXPECT_EQ(opener.initLocalAddress(Address::ipv4(127, 0, 0, 1, 0)), SecureConnectionBase::CONTEXT_FAILED);
        EXPECT_EQ(capture.matching(c.log).size(), 1u);
    }
    SecureConnectionBase::allowUnverifiedPeers(true);
    DtlsConnectionOpener opener(networkInterface_, listener_, SecureConnectionBase::TRUST_NONE, {}, 0, 1.0f);
    EXPECT_EQ(opener.initLocalAddress(Address::ipv4(127, 0, 0, 1, 0)), SecureConnectionBase::READY);
    SecureConnectionBase::allowUnverifiedPeers(false);
}

TEST(SecureEndpoint, SendBeforeTheHandshakeFailsAsASystemCallFailure)
{
    EventDispatcher main;
    NetworkInterface networkInterface(&main);
    SSL_CTX* context = SSL_CTX_new(DTLS_method());
    SecureEndpoint endpoint(::socket(AF_INET, SOCK_DGRAM, 0), IPV4, SSL_new(context), Address::ipv4(127, 0, 0, 1, 9),
                            networkInterface, 0);
    ScopedCapture capture;
    EXPECT_EQ(endpoint.implSend("x", 1), -1);
    EXPECT_EQ(Winsock::lastSocketError(), Winsock::WSASYSCALLFAILURE);
    EXPECT_FALSE(endpoint.good());
    EXPECT_EQ(capture.matching("SecureEndpoint::sendto: Secure connection is not established").size(), 1u);
    SSL_CTX_free(context);
}

} // namespace
} // namespace OV::Mercury
