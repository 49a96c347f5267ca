#include <gtest/gtest.h>

#include "connection/login_handler.h"
#include "connection/server_connection.h"
#include "login_peer.h"
#include "network/address_resolver.h"
#include "network/network_interface.h"
#include "network/symmetric_block_cipher.h"
#include "session_test_support.h"

namespace OV::testing {
namespace {

using Mercury::testing::bytesOf;

constexpr uint32_t kLoginAppKey = 0x11223344;
constexpr uint32_t kBaseAppKey = 0x55667788;

std::string serverOf(const ServerPeer& peer)
{
    return "127.0.0.1:" + std::to_string(peer.address().hostPort());
}

class LogOn : public ::testing::Test {
protected:
    LogOn() : session_(protocol()) {}

    static ProtocolRecord protocol()
    {
        ProtocolRecord record;
        for (int i = 0; i < 16; ++i)
            record.digest[i] = static_cast<uint8_t>(0xD0 + i);
        return record;
    }

    void pump() { session_.connection.processInput(); }
    std::function<void()> pumper()
    {
        return [this] { pump(); };
    }

    SmartPointer<LoginHandler> begin(const std::string& server)
    {
        return session_.connection.logOnBegin(server, "alice", "secret", "ctx", 0);
    }

    // Few and quick attempts, on the simulated clock.
    void quickAttempts(int attempts)
    {
        ServerConnectionParams params;
        params.mask = ServerConnectionParams::LOGIN_REQUEST_ATTEMPTS | ServerConnectionParams::LOGIN_REQUEST_TIMEOUT |
                      ServerConnectionParams::LOGIN_REQUEST_RETRY_INTERVAL;
        params.loginRequestAttempts = attempts;
        params.loginRequestTimeout = 2.0f;
        params.loginRequestRetryInterval = 1.0f;
        session_.connection.updateParams(params);
    }

    // Moves the clock on in steps until the handler is done.
    bool runUntilDone(const SmartPointer<LoginHandler>& handler, int seconds = 60)
    {
        for (int step = 0; step < seconds * 10 && !handler->isDone(); ++step) {
            session_.clock.advanceMs(100);
            pump();
        }
        return handler->isDone();
    }

    // The clear record a log-on of alice carries, up to its nonce.
    Bytes expectedLoginPrefix()
    {
        Bytes bytes = bytesOf({0x04, 0x00, 0x01, 0x11, 0x00, 0x01});
        append(bytes, packedString("alice"));
        append(bytes, packedString("secret"));
        append(bytes, packedString(session_.connection.blockCipher()->key()));
        append(bytes, packedString("ctx"));
        for (uint8_t b : protocol().digest)
            bytes.push_back(b);
        return bytes;
    }

    SessionFixture session_;
    ServerPeer loginApp_{loginFixedLengths()};
    ServerPeer baseApp_{baseAppFixedLengthsForRequests()};
};

TEST_F(LogOn, LoginAppThenBaseAppOverUdp)
{
    const SmartPointer<LoginHandler> handler = begin(serverOf(loginApp_));
    auto login = loginApp_.next(pumper());
    ASSERT_TRUE(login);
    const RequestMessage* request = login->find(0);
    ASSERT_NE(request, nullptr);
    ASSERT_TRUE(request->replyId);
    const Bytes prefix = expectedLoginPrefix();
    ASSERT_EQ(request->body.size(), prefix.size() + 4);
    EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), request->body.begin()));
    EXPECT_EQ(login->find(3), nullptr) << "no MTU probe unless asked";

    loginApp_.replyOnceOff(*login, *request->replyId, successBody(baseApp_.address(), kLoginAppKey, "welcome"));
    auto baseLogin = baseApp_.next(pumper());
    ASSERT_TRUE(baseLogin);
    const RequestMessage* baseRequest = baseLogin->find(0);
    ASSERT_NE(baseRequest, nullptr);
    ASSERT_TRUE(baseRequest->replyId);
    Bytes expected = le32(kLoginAppKey);
    expected.push_back(1); // attempt
    append(expected, le16(1300));
    EXPECT_EQ(baseRequest->body, expected);

    baseApp_.replyOnChannel(*baseLogin, *baseRequest->replyId, le32(kBaseAppKey));
    for (int pass = 0; pass < 400 && !handler->isDone(); ++pass)
        pump();
    ASSERT_TRUE(handler->isDone());
    EXPECT_EQ(handler->status(), LogOnStatus::LOGGED_ON);

    EXPECT_EQ(session_.connection.logOnComplete(handler, &session_.handler), LogOnStatus::LOGGED_ON);
    EXPECT_EQ(session_.connection.serverMessage(), "welcome");
    EXPECT_TRUE(session_.connection.isOnline());
    EXPECT_EQ(session_.connection.sessionKey(), kBaseAppKey);
    EXPECT_EQ(session_.handler.tickResets.size(), 1u);

    session_.connection.enableEntities();
    session_.connection.setHeartbeatInterval(100);
    // Acknowledgements travel alone too; only the messages count here.
    std::vector<uint8_t> ids;
    for (int round = 0; round < 6 && ids.size() < 4; ++round) {
        auto packet = baseApp_.next(pumper());
        ASSERT_TRUE(packet);
        for (const RequestMessage& message : packet->messages)
            if (message.id != 0) // a resent once-off baseAppLogin
                ids.push_back(message.id);
        session_.clock.advanceMs(101);
    }
    EXPECT_EQ(ids, (std::vector<uint8_t>{1, 9, 1, 12}));
}

TEST_F(LogOn, EachLogOnDrawsItsOwnNonce)
{
    std::vector<Bytes> nonces;
    for (int round = 0; round < 2; ++round) {
        const SmartPointer<LoginHandler> handler = begin(serverOf(loginApp_));
        auto login = loginApp_.next(pumper());
        ASSERT_TRUE(login);
        const Bytes& body = login->find(0)->body;
        nonces.emplace_back(body.end() - 4, body.end());
        handler->finish();
    }
    EXPECT_NE(nonces[0], nonces[1]);
}

struct RefusalCase {
    Bytes body;
    LogOnStatus status;
    const char* message;
};

TEST_F(LogOn, LoginAppAnswersThatEndTheLogOn)
{
    Bytes eleven = successBody(baseApp_.address(), kLoginAppKey);
    eleven.erase(eleven.begin());
    eleven.resize(11);
    Bytes withData{67};
    append(withData, packedString("who?"));
    Bytes success{1};
    append(success, eleven);
    const RefusalCase cases[] = {
        {bytesOf({254}), LogOnStatus::LOGIN_CUSTOM_DEFINED_ERROR, "Unspecified error"},
        {bytesOf({68}), LogOnStatus::LOGIN_REJECTED_INVALID_PASSWORD, "Unelaborated error"},
        {bytesOf({0}), LogOnStatus::NOT_SET, "Unelaborated error"},
        {withData, LogOnStatus::LOGIN_REJECTED_NO_SUCH_USER, "who?"},
        {success, LogOnStatus::CONNECTION_FAILED, "Insufficient data received from server"},
        {[] {
             Bytes challenge{66};
             append(challenge, packedString("riddle"));
             return challenge;
         }(),
         LogOnStatus::LOGIN_MALFORMED_REQUEST, "Unrecognised challenge type received from the server"},
    };
    for (const RefusalCase& c : cases) {
        const SmartPointer<LoginHandler> handler = begin(serverOf(loginApp_));
        auto login = loginApp_.next(pumper());
        ASSERT_TRUE(login);
        loginApp_.replyOnceOff(*login, *login->find(0)->replyId, c.body);
        for (int pass = 0; pass < 400 && !handler->isDone(); ++pass)
            pump();
        ASSERT_TRUE(handler->isDone()) << c.message;
        EXPECT_EQ(handler->status(), c.status) << c.message;
        EXPECT_EQ(handler->message(), c.message);
        EXPECT_EQ(session_.connection.logOnComplete(handler, &session_.handler), c.status);
        EXPECT_FALSE(session_.connection.isOnline());
    }
}

TEST_F(LogOn, ClosedLoginAppPort)
{
    quickAttempts(2);
    Mercury::Address closed;
    {
        RawUdpPeer gone;
        closed = gone.address();
    }
    const SmartPointer<LoginHandler> handler = begin("127.0.0.1:" + std::to_string(closed.hostPort()));
    ASSERT_TRUE(runUntilDone(handler));
    EXPECT_EQ(handler->status(), LogOnStatus::LOGIN_REJECTED_NO_LOGINAPP_RESPONSE);
    EXPECT_EQ(handler->message(), "No response from LoginApp " + std::string(closed.c_str()) + " (connection refused)");
}

TEST_F(LogOn, SilentBaseAppExhaustsItsAttempts)
{
    quickAttempts(2);
    const SmartPointer<LoginHandler> handler = begin(serverOf(loginApp_));
    auto login = loginApp_.next(pumper());
    ASSERT_TRUE(login);
    loginApp_.replyOnceOff(*login, *login->find(0)->replyId, successBody(baseApp_.address(), kLoginAppKey));
    ASSERT_TRUE(runUntilDone(handler));
    EXPECT_EQ(handler->status(), LogOnStatus::LOGIN_REJECTED_NO_BASEAPP_RESPONSE);
    EXPECT_EQ(handler->message(),
              "Exhausted available attempts (2) to login to BaseApp " + std::string(baseApp_.address().c_str()));
}

// Every attempt has been sent when the LoginApp answers the first: the
// handler's own cancellation of the second must not exhaust the address
// and lose the success.
TEST_F(LogOn, ALateSuccessIsNotLost)
{
    quickAttempts(2);
    const SmartPointer<LoginHandler> handler = begin(serverOf(loginApp_));
    auto first = loginApp_.next(pumper());
    ASSERT_TRUE(first);
    auto second = loginApp_.next([&] {
        session_.clock.advanceMs(100);
        pump();
    });
    ASSERT_TRUE(second);
    loginApp_.replyOnceOff(*first, *first->find(0)->replyId, successBody(baseApp_.address(), kLoginAppKey));
    auto baseLogin = baseApp_.next(pumper());
    ASSERT_TRUE(baseLogin);
    EXPECT_FALSE(handler->isDone());
    EXPECT_EQ(handler->status(), LogOnStatus::LOGGED_ON);
    EXPECT_TRUE(logged(session_.log, "Ignoring failed request to LoginApp"));
    handler->finish();
    // A report after the end leaves the result alone.
    EXPECT_EQ(handler->status(), LogOnStatus::LOGGED_ON);
}

TEST_F(LogOn, BaseAppKeysThatAreRefused)
{
    for (uint32_t key : {0u, kLoginAppKey}) {
        ServerPeer baseApp(baseAppFixedLengthsForRequests());
        const SmartPointer<LoginHandler> handler = begin(serverOf(loginApp_));
        auto login = loginApp_.next(pumper());
        ASSERT_TRUE(login);
        loginApp_.replyOnceOff(*login, *login->find(0)->replyId, successBody(baseApp.address(), kLoginAppKey));
        auto baseLogin = baseApp.next(pumper());
        ASSERT_TRUE(baseLogin);
        baseApp.replyOnChannel(*baseLogin, *baseLogin->find(0)->replyId, le32(key));
        for (int pass = 0; pass < 400 && !handler->isDone(); ++pass)
            pump();
        ASSERT_TRUE(handler->isDone());
        EXPECT_EQ(handler->status(), LogOnStatus::CONNECTION_FAILED);
        EXPECT_EQ(handler->message(), key == 0 ? "Got zero session key" : "Got unchanged session key");
        EXPECT_EQ(session_.connection.logOnComplete(handler, &session_.handler), LogOnStatus::CONNECTION_FAILED);
    }
}

TEST_F(LogOn, UnresolvableHostAndSecondLogOn)
{
    const auto previous = GenericAddressResolver::setHostLookup(
        [](const char*, int, std::vector<Mercury::HostAnswer>&) { return EAI_NONAME; });
    const SmartPointer<LoginHandler> handler = begin("nowhere.invalid");
    GenericAddressResolver::setHostLookup(previous);
    ASSERT_TRUE(handler->isDone());
    EXPECT_EQ(handler->status(), LogOnStatus::DNS_LOOKUP_FAILED);
    EXPECT_EQ(session_.connection.logOnComplete(handler, &session_.handler), LogOnStatus::DNS_LOOKUP_FAILED);
    EXPECT_EQ(session_.connection.serverMessage(), "DNS lookup failed");

    session_.logOn();
    const SmartPointer<LoginHandler> again = begin(serverOf(loginApp_));
    EXPECT_TRUE(again->isDone());
    EXPECT_EQ(again->status(), LogOnStatus::ALREADY_ONLINE_LOCALLY);
}

TEST_F(LogOn, MtuProbesStepDownUntilOneIsAnswered)
{
    ServerConnectionParams params;
    params.mask = ServerConnectionParams::MTU;
    params.mtu = 0;
    session_.connection.updateParams(params);

    const SmartPointer<LoginHandler> handler = begin(serverOf(loginApp_));
    const auto nextLogin = [&] {
        return loginApp_.next([&] {
            session_.clock.advanceMs(50);
            pump();
        });
    };
    // Padded to 1500 and 1492 the first probes are more than the transport
    // puts in one datagram: each goes as two fragments.
    for (int fragment = 0; fragment < 4; ++fragment) {
        auto part = nextLogin();
        ASSERT_TRUE(part);
        EXPECT_TRUE(part->packet.fragment);
    }
    const uint16_t probes[] = {1280};
    std::optional<ReceivedRequest> login;
    for (uint16_t probe : probes) {
        login = nextLogin();
        ASSERT_TRUE(login);
        const RequestMessage* request = login->find(0);
        const RequestMessage* mtuProbe = login->find(3);
        ASSERT_NE(request, nullptr);
        ASSERT_NE(mtuProbe, nullptr);
        const int need = static_cast<int>(request->body.size()) + 46;
        ASSERT_EQ(mtuProbe->body.size(), static_cast<size_t>(2 + probe - need)) << probe;
        EXPECT_EQ(mtuProbe->body[0] | (mtuProbe->body[1] << 8), probe);
        for (size_t i = 2; i < mtuProbe->body.size(); ++i)
            ASSERT_EQ(mtuProbe->body[i], 0);
    }
    loginApp_.replyOnceOff(*login, *login->find(0)->replyId, successBody(baseApp_.address(), kLoginAppKey));
    std::optional<ReceivedRequest> baseLogin;
    for (int tries = 0; tries < 5 && !(baseLogin && baseLogin->find(0)); ++tries) {
        baseLogin = baseApp_.next(pumper());
        while (!baseLogin && loginApp_.socket.receive(0)) {
        }
    }
    ASSERT_TRUE(baseLogin);
    const RequestMessage* baseRequest = baseLogin->find(0);
    ASSERT_NE(baseRequest, nullptr);
    EXPECT_EQ(baseRequest->body[5] | (baseRequest->body[6] << 8), 1280);
    EXPECT_EQ(session_.connection.params().mtu, 1280);
    handler->finish();
}

// Without trusted certificates a DTLS attempt cannot start its handshake:
// it fails at once, and the refused settings end the log-on.
TEST_F(LogOn, DtlsWithoutTrustedCertificatesStopsAtOnce)
{
    const SmartPointer<LoginHandler> handler =
        session_.connection.logOnBegin(serverOf(loginApp_), "alice", "secret", "ctx", 3);
    ASSERT_TRUE(handler->isDone());
    EXPECT_EQ(handler->status(), LogOnStatus::CONNECTION_FAILED);
    EXPECT_EQ(handler->message(), "Critical error, connection attempts aborted");
    EXPECT_FALSE(loginApp_.socket.receive(20));
}

} // namespace
} // namespace OV::testing
